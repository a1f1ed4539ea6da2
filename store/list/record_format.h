#pragma once
// The forms records are written out in for scripts: tab-separated lines,
// CSV rows, or JSON, one object per line.

namespace dg {

enum class RecordFormat { kTsv, kCsv, kJson };

}  // namespace dg
