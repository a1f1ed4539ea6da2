#include "platform/linux/command_line_main.h"

int main(int argc, char** argv) {
  if (argc > 1) return dg::run_linux_command_line(argc, argv);
  return 0;
}
