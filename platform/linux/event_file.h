// Where the event lines go on Linux: the file TAMARO_EVENT_LOG names, if any.
#pragma once

namespace tamaro::linux_env::event_file {

void OpenFromEnvironment();
void Close();

}  // namespace tamaro::linux_env::event_file
