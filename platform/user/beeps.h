// What the tests read of the system beep, which makes no sound here.
#pragma once

namespace script {

// How many times MessageBeep has been called in this process: a test
// compares the count before and after.
int Beeps();

}  // namespace script
