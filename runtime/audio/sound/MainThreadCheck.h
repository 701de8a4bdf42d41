#pragma once

// Sound channels, sound handles and the sound manager belong to the main
// thread. Every operation of theirs calls this first: off the main thread it
// reports "Function %s may only be called from main thread!" with the
// operation's text and halts the process with a debug break.
void MainThreadCheck(const char* function);
