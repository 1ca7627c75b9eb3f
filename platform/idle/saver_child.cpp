/*
 * Forks and executes the saver, then learns of its end from a descriptor the event loop polls.
 * Start() keeps the child's pid; Run() reaps that pid and passes the exit code to the rules.
 * Tell() has to come before the child ends, or its end is reaped without being reported.
 */
#include "platform/idle/saver_child.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/display_env.h"

namespace tamaro::linux_idle {

SaverChild::SaverChild(std::string program, std::string line)
    : program_(std::move(program)), line_(std::move(line)) {
  sigset_t child{};
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, nullptr);
  signals_ = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
}

SaverChild::~SaverChild() {
  if (signals_ >= 0) close(signals_);
}

bool SaverChild::Start() {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    linux_env::ErrorLine(std::string(kIdleSpeaker) + "cannot start the saver: " + std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    // The saver ends with the waiting program, however that ends (also if
    // it ended before this line ran).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    // The blocked SIGCHLD and any ignored signals would carry over through execv, so the child
    // resets them first.
    sigset_t none{};
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    char* const args[] = {program_.data(), line_.data(), nullptr};
    execv(program_.c_str(), args);
    const std::string line = std::string(kIdleSpeaker) + "cannot start the saver: " + program_ + ": " +
                             std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    // Only a failed execv gets here. Start() returns true in the parent all the same, so the
    // failure arrives later as SaverEnded(127).
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool SaverChild::Run(short revents, std::string&) {
  if (!(revents & POLLIN)) return true;
  signalfd_siginfo info{};
  // Reads until the descriptor is empty, or poll would return at once every time.
  while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
    // Cleared first, so a Start() made from within SaverEnded() would keep its new pid.
    pid_ = -1;
    if (rules_) rules_->SaverEnded(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return true;
}

}  // namespace tamaro::linux_idle
