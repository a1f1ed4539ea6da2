#pragma once
// The nearest text code page 437 has for a character it lacks: letters
// without their marks ('Ł' as "L", 'ø' as "o", 'Œ' as "OE"), typographic
// punctuation as ASCII ('’' as "'", '“' as '"', '—' as "-", '…' as "..."),
// the odd sign spelt out ('€' as "EUR"), and pictures and marks that carry no
// letter (emoji, their joiners and variation selectors, combining accents,
// invisible spaces) dropped. Answers the text (ASCII; empty when dropped),
// or nothing for a character that has no near text (Cyrillic, Chinese, ...).
#include <optional>
#include <string_view>

namespace dg {

std::optional<std::string_view> nearest_cp437_text(char32_t code_point);

}  // namespace dg
