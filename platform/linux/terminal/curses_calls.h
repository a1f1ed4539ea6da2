#pragma once
// The curses and terminfo calls of the full screen, found in libncursesw
// (and the libtinfo it brings) when a run first needs them, as libcups is
// found by the first print: the command line starts without loading
// ncurses. Included in place of <curses.h> and <term.h> (whose macros
// would take ordinary names such as columns and lines); after it the calls
// and the library's variables (stdscr, LINES, COLS, cur_term, ...) by
// their usual names reach the loaded library.
#include <curses.h>

#include <optional>
#include <string>

// terminfo's TERMINAL (term.h).
struct term;

namespace dg {

struct CursesCalls {
  decltype(&::assume_default_colors) assume_default_colors_call;
  decltype(&::cbreak) cbreak_call;
  decltype(&::clearok) clearok_call;
  decltype(&::curs_set) curs_set_call;
  decltype(&::def_prog_mode) def_prog_mode_call;
  int (*del_curterm_call)(struct term*);
  decltype(&::endwin) endwin_call;
  decltype(&::flushinp) flushinp_call;
  decltype(&::has_colors) has_colors_call;
  decltype(&::init_pair) init_pair_call;
  decltype(&::intrflush) intrflush_call;
  decltype(&::keypad) keypad_call;
  decltype(&::leaveok) leaveok_call;
  decltype(&::mvcur) mvcur_call;
  decltype(&::newterm) newterm_call;
  decltype(&::noecho) noecho_call;
  decltype(&::nonl) nonl_call;
  decltype(&::reset_prog_mode) reset_prog_mode_call;
  decltype(&::set_escdelay) set_escdelay_call;
  decltype(&::setcchar) setcchar_call;
  int (*setupterm_call)(const char*, int, int*);
  decltype(&::start_color) start_color_call;
  decltype(&::tigetflag) tigetflag_call;
  decltype(&::tigetstr) tigetstr_call;
  decltype(&::tiparm) tiparm_call;
  decltype(&::use_default_colors) use_default_colors_call;
  decltype(&::use_tioctl) use_tioctl_call;
  decltype(&::wadd_wch) wadd_wch_call;
  decltype(&::waddnstr) waddnstr_call;
  decltype(&::werase) werase_call;
  decltype(&::wget_wch) wget_wch_call;
  decltype(&::wmove) wmove_call;
  decltype(&::wrefresh) wrefresh_call;
  decltype(&::wtimeout) wtimeout_call;
  WINDOW** stdscr_variable;
  WINDOW** curscr_variable;
  int* LINES_variable;
  int* COLS_variable;
  int* COLORS_variable;
  int* COLOR_PAIRS_variable;
  struct term** cur_term_variable;
};

// Why the library cannot be loaded ("libncursesw.so.6: cannot open shared
// object file: ..."), or nothing once it is.
std::optional<std::string> curses_library_problem();

// The calls of the loaded library. Ends the program with a message when it
// cannot be loaded: every run that draws with curses asks
// curses_library_problem() first (the start-up check of the terminal).
const CursesCalls& curses_calls();

}  // namespace dg

// NOLINTBEGIN(cppcoreguidelines-macro-usage): the names curses code is written with
#define assume_default_colors (::dg::curses_calls().assume_default_colors_call)
#define cbreak (::dg::curses_calls().cbreak_call)
#define clearok (::dg::curses_calls().clearok_call)
#define curs_set (::dg::curses_calls().curs_set_call)
#define def_prog_mode (::dg::curses_calls().def_prog_mode_call)
#define del_curterm (::dg::curses_calls().del_curterm_call)
#define endwin (::dg::curses_calls().endwin_call)
#define flushinp (::dg::curses_calls().flushinp_call)
#define has_colors (::dg::curses_calls().has_colors_call)
#define init_pair (::dg::curses_calls().init_pair_call)
#define intrflush (::dg::curses_calls().intrflush_call)
#define keypad (::dg::curses_calls().keypad_call)
#define leaveok (::dg::curses_calls().leaveok_call)
#define mvcur (::dg::curses_calls().mvcur_call)
#define newterm (::dg::curses_calls().newterm_call)
#define noecho (::dg::curses_calls().noecho_call)
#define nonl (::dg::curses_calls().nonl_call)
#define reset_prog_mode (::dg::curses_calls().reset_prog_mode_call)
#define set_escdelay (::dg::curses_calls().set_escdelay_call)
#define setcchar (::dg::curses_calls().setcchar_call)
#define setupterm (::dg::curses_calls().setupterm_call)
#define start_color (::dg::curses_calls().start_color_call)
#define tigetflag (::dg::curses_calls().tigetflag_call)
#define tigetstr (::dg::curses_calls().tigetstr_call)
#define tiparm (::dg::curses_calls().tiparm_call)
#define use_default_colors (::dg::curses_calls().use_default_colors_call)
#define use_tioctl (::dg::curses_calls().use_tioctl_call)
#define wadd_wch (::dg::curses_calls().wadd_wch_call)
#define waddnstr (::dg::curses_calls().waddnstr_call)
#define werase (::dg::curses_calls().werase_call)
#define wget_wch (::dg::curses_calls().wget_wch_call)
#define wmove (::dg::curses_calls().wmove_call)
#define wrefresh (::dg::curses_calls().wrefresh_call)
#define wtimeout (::dg::curses_calls().wtimeout_call)
#define stdscr (*::dg::curses_calls().stdscr_variable)
#define curscr (*::dg::curses_calls().curscr_variable)
#define LINES (*::dg::curses_calls().LINES_variable)
#define COLS (*::dg::curses_calls().COLS_variable)
#define COLORS (*::dg::curses_calls().COLORS_variable)
#define COLOR_PAIRS (*::dg::curses_calls().COLOR_PAIRS_variable)
#define cur_term (*::dg::curses_calls().cur_term_variable)
// NOLINTEND(cppcoreguidelines-macro-usage)
