// term.h first: the header's macros would take the names it declares.
#include <term.h>

#include "platform/linux/terminal/curses_calls.h"

#include <cstdio>
#include <cstdlib>

#include "platform/linux/calls/library_calls.h"

namespace dg {

namespace {

// The soname carries the ABI number, which has to agree with the <curses.h> that the pointer types
// come from.
constexpr const char* kLibrary = "libncursesw.so.6";

// The members end in _call or _variable so that the header's macros leave them alone: cbreak is a
// macro, c.cbreak_call is not. For the variables the address is stored, not the value, so LINES
// read through its pointer follows the library's changes. One symbol not found fails the whole
// table.
bool find_all(const LibrarySymbols& library, CursesCalls& c) {
  return library.find("assume_default_colors", c.assume_default_colors_call) &&
         library.find("cbreak", c.cbreak_call) && library.find("clearok", c.clearok_call) &&
         library.find("curs_set", c.curs_set_call) && library.find("def_prog_mode", c.def_prog_mode_call) &&
         library.find("del_curterm", c.del_curterm_call) && library.find("endwin", c.endwin_call) &&
         library.find("flushinp", c.flushinp_call) && library.find("has_colors", c.has_colors_call) &&
         library.find("init_pair", c.init_pair_call) && library.find("intrflush", c.intrflush_call) &&
         library.find("keypad", c.keypad_call) && library.find("leaveok", c.leaveok_call) &&
         library.find("mvcur", c.mvcur_call) && library.find("newterm", c.newterm_call) &&
         library.find("noecho", c.noecho_call) && library.find("nonl", c.nonl_call) &&
         library.find("reset_prog_mode", c.reset_prog_mode_call) &&
         library.find("set_escdelay", c.set_escdelay_call) && library.find("setcchar", c.setcchar_call) &&
         library.find("setupterm", c.setupterm_call) && library.find("start_color", c.start_color_call) &&
         library.find("tigetflag", c.tigetflag_call) && library.find("tigetstr", c.tigetstr_call) &&
         library.find("tiparm", c.tiparm_call) && library.find("use_default_colors", c.use_default_colors_call) &&
         library.find("use_tioctl", c.use_tioctl_call) && library.find("wadd_wch", c.wadd_wch_call) &&
         library.find("waddnstr", c.waddnstr_call) && library.find("werase", c.werase_call) &&
         library.find("wget_wch", c.wget_wch_call) && library.find("wmove", c.wmove_call) &&
         library.find("wrefresh", c.wrefresh_call) && library.find("wtimeout", c.wtimeout_call) &&
         library.find("stdscr", c.stdscr_variable) && library.find("curscr", c.curscr_variable) &&
         library.find("LINES", c.LINES_variable) && library.find("COLS", c.COLS_variable) &&
         library.find("COLORS", c.COLORS_variable) && library.find("COLOR_PAIRS", c.COLOR_PAIRS_variable) &&
         library.find("cur_term", c.cur_term_variable);
}

}  // namespace

// Makes the same lookup as curses_calls(), so nothing returned here means the macros can be used.
// The one message covers both a library that does not load and one that lacks a symbol.
std::optional<std::string> curses_library_problem() {
  if (library_calls(kLibrary, find_all) != nullptr) return std::nullopt;
  return std::string("cannot load ") + kLibrary + " (the ncurses library, package libncursesw6)";
}

// Each use of a curses name expands to a call of this: stdscr becomes
// *curses_calls().stdscr_variable.
const CursesCalls& curses_calls() {
  const CursesCalls* calls = library_calls(kLibrary, find_all);
  if (calls == nullptr) {
    std::fprintf(stderr, "dialguard: %s\n", curses_library_problem()->c_str());
    // std::exit unwinds no stack, so destructors of the callers' local objects do not run.
    std::exit(EXIT_FAILURE);
  }
  return *calls;
}

}  // namespace dg
