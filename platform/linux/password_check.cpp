/*
 * Checks a typed password with PAM on a worker thread and brings the answer back to the event
 * loop. Start launches the thread, which answers PAM through Converse, stores the outcome in
 * right_ and then writes the eventfd; the loop finds the descriptor readable and calls Run, which
 * joins the thread and hands the outcome to the callback. The store has to come before the write,
 * because the write is what sends the loop to read it. The typed text is passed by pointer, not
 * copied.
 */
#include "platform/linux/password_check.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/linux/display_env.h"

namespace tamaro::linux_env {
namespace {

// PAM's questions: the password for every one that asks for an answer,
// none for what it only tells (PAM frees the answers, and its modules wipe
// them first).
int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  if (count <= 0 || !messages || !responses) return PAM_CONV_ERR;
  const char* typed = static_cast<const char*>(data);
  // calloc leaves every resp null, so a message skipped below counts as having no answer.
  auto* out = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (!out) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const int style = messages[i]->msg_style;
    if (style != PAM_PROMPT_ECHO_OFF && style != PAM_PROMPT_ECHO_ON) continue;
    out[i].resp = strdup(typed);
    if (!out[i].resp) {
      // PAM never sees this array, as *responses is not set yet, so the copies made so far are
      // wiped and freed here.
      for (int j = 0; j < i; ++j) {
        if (!out[j].resp) continue;
        explicit_bzero(out[j].resp, std::strlen(out[j].resp));
        std::free(out[j].resp);
      }
      std::free(out);
      return PAM_BUF_ERR;
    }
  }
  *responses = out;
  return PAM_SUCCESS;
}

}  // namespace

PasswordCheck::PasswordCheck() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name)
    user_ = entry->pw_name;
  else
    why_ = "cannot find the name of user " + std::to_string(getuid());
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0 && why_.empty()) why_ = std::string("cannot make an event descriptor: ") + std::strerror(errno);
}

PasswordCheck::~PasswordCheck() {
  // The thread uses this object and its descriptor, so it has to end before the descriptor is
  // closed.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

void PasswordCheck::Start(std::span<const char> typed) {
  // Assigning over a std::thread that is still joinable ends the program, so the last one is
  // joined first; the caller blocks if it is still at work.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, text = typed.data()] {
    pam_conv conversation{Converse, const_cast<char*>(text)};
    pam_handle_t* pam = nullptr;
    int status = pam_start(kService, user_.c_str(), &conversation, &pam);
    if (status == PAM_SUCCESS) status = pam_authenticate(pam, 0);
    // A check that could not be made (a module missing, the system's
    // files unreadable) is no wrong password: its cause is said.
    if (status != PAM_SUCCESS && status != PAM_AUTH_ERR && status != PAM_USER_UNKNOWN && status != PAM_MAXTRIES &&
        status != PAM_CRED_INSUFFICIENT)
      ErrorLine(std::string("tamaro --lock: the password check failed: ") + pam_strerror(pam, status));
    if (status == PAM_SUCCESS) pam_setcred(pam, PAM_REFRESH_CRED);
    if (pam) pam_end(pam, status);
    right_.store(status == PAM_SUCCESS);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
  });
}

void PasswordCheck::Wait() {
  if (thread_.joinable()) thread_.join();
}

bool PasswordCheck::Run(short revents, std::string&) {
  if (!(revents & POLLIN)) return true;
  std::uint64_t count = 0;
  // Reading sets the eventfd's count back to 0, so one answer is reported once and the loop is not
  // woken for it again.
  if (read(fd_, &count, sizeof count) != sizeof count) return true;
  if (thread_.joinable()) thread_.join();
  if (answered) answered(right_.load());
  return true;
}

}  // namespace tamaro::linux_env
