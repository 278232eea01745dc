/*
 * Starts child processes. startProcess can first make pipes for the child's output and error, then
 * forks and returns in both processes. The child gets a setup failure to act on, and the parent
 * gets the read ends. ProgramStart builds argv and envp ahead of time so that start() can call
 * execve in the child without allocating. The child sends one int errno through a report pipe, so
 * the parent either gets a failure or nothing.
 */
#include "platform/process_start.h"

#include <errno.h>
#include <unistd.h>

#include "platform/linux/child_setup.h"
#include "platform/linux/descriptor_io.h"
#include "platform/linux/system_error.h"
#include "platform/process_wait.h"

extern char** environ;

namespace kvx::platform::detail {
namespace {

void closeIfOpen(int fd) {
  if (fd >= 0) close(fd);
}

// EIO stands in when errno is 0, so a failure is never reported as 0, which means success.
int failed() { return errno != 0 ? errno : EIO; }

// What a child that could not be set up or execute the program tells the parent.
[[noreturn]] void reportAndEnd(int reportEnd, int failure) {
  ssize_t ignoredCount = write(reportEnd, &failure, sizeof failure);
  (void)ignoredCount;
  _exit(127);
}

}  // namespace

StartedProcess startProcess(const ChildOptions& options, int alsoKept) {
  StartedProcess started;
  int output[2] = {-1, -1}, errors[2] = {-1, -1};
  if (options.streams == ChildStreams::Captured &&
      (!pipeAboveStandardStreams(output) || !pipeAboveStandardStreams(errors))) {
    started.failure = failed();
    for (int fd : {output[0], output[1], errors[0], errors[1]}) closeIfOpen(fd);
    return started;
  }
  started.pid = fork();
  if (started.pid == 0) {
    started.failure = setUpChild(options, output[1], errors[1], alsoKept);
    for (int fd : {output[0], output[1], errors[0], errors[1]}) closeIfOpen(fd);
    return started;
  }
  // errno is read before the closes below, which may change it.
  if (started.pid < 0) started.failure = failed();
  // The child has its own copies of the write ends; ours would keep the pipes open.
  closeIfOpen(output[1]);
  closeIfOpen(errors[1]);
  if (started.pid < 0) {
    closeIfOpen(output[0]);
    closeIfOpen(errors[0]);
    return started;
  }
  started.output = output[0];
  started.errors = errors[0];
  return started;
}

ProgramStart::ProgramStart(std::string program, std::vector<std::string> arguments, ChildOptions options)
    : program_(std::move(program)), arguments_(std::move(arguments)), options_(options) {
  // Two more slots: the program's own path first and the closing null.
  argv_.reserve(arguments_.size() + 2);
  // argv_ points into program_ and arguments_, which must not change after this.
  argv_.push_back(program_.data());
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  if (!options_.environment) return;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry; ++entry) {
    std::string inherited(*entry);
    bool replaced = false;
    // An inherited entry is dropped when any given entry has its name, so given "PATH=/bin" drops
    // the inherited PATH.
    for (const std::string& given : *options_.environment) replaced = replaced || nameOf(given) == nameOf(inherited);
    if (!replaced) environment_.push_back(std::move(inherited));
  }
  environment_.insert(environment_.end(), options_.environment->begin(), options_.environment->end());
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
  options_.environment = nullptr;  // not needed past this point, and the caller's may go
}

StartedProcess ProgramStart::start() const {
  // The report pipe reaches its end without a word when the program has
  // been executed (close-on-exec).
  int report[2];
  if (!pipeAboveStandardStreams(report)) return StartedProcess{-1, -1, -1, failed()};
  StartedProcess started = startProcess(options_, report[1]);
  if (started.pid == 0) {
    if (started.failure != 0) reportAndEnd(report[1], started.failure);
    close(report[0]);
    // envp_ is empty only without an environment option, since otherwise it holds at least its
    // closing null.
    execve(program_.c_str(), argv_.data(), envp_.empty() ? environ : envp_.data());
    reportAndEnd(report[1], failed());
  }
  close(report[1]);
  int failure = 0;
  ssize_t n;
  // A read of 0 bytes means the write end closed on execution with nothing sent.
  while ((n = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // A full int means the child failed in setup or execve. Anything less counts as a start.
  if (started.pid < 0 || n != static_cast<ssize_t>(sizeof failure)) return started;
  int status = 0;
  (void)waitForChild(started.pid, &status, -1);
  closeIfOpen(started.output);
  closeIfOpen(started.errors);
  return StartedProcess{-1, -1, -1, failure};
}

std::string startFailure(const std::string& program, int failure) {
  return program + ": could not be started: " + systemErrorText(failure);
}

}  // namespace kvx::platform::detail
