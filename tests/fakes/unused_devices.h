#pragma once
// Stand-ins for the devices that the code under test must never use: any
// use throws std::logic_error naming who used it, so the test fails there.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/command_interpreter.h"
#include "platform/printer.h"

namespace dg::testing {

class UnusedInterpreter final : public CommandInterpreter {
 public:
  // user names the code under test in the message: "a list command".
  explicit UnusedInterpreter(std::string user) : user_(std::move(user)) {}
  void run_command(const std::string& line) override {
    throw std::logic_error(user_ + " ran a command line: " + line);
  }

 private:
  std::string user_;
};

class UnusedPrinter final : public Printer {
 public:
  explicit UnusedPrinter(std::string user) : user_(std::move(user)) {}
  void send(std::uint8_t) override { throw std::logic_error(user_ + " printed"); }
  void end_job() override { throw std::logic_error(user_ + " ended a print job"); }

 private:
  std::string user_;
};

}  // namespace dg::testing
