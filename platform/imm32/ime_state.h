// The input method's state shared by the functions of this folder and its test controls.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/imm32.h"

namespace platform::imm {

struct ImeState {
  std::mutex mutex;
  bool contextAvailable = true;
  int openOverride = -1;  // -1: open while a composition is in progress
  DWORD conversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
  DWORD sentence = IME_SMODE_PHRASEPREDICT;
  std::vector<std::string> candidates;  // CP932
  DWORD selection = 0;
  DWORD pageStart = 0;
  DWORD pageSize = 0;
  // Owner -> its stand-in default window. Windows may vanish without a word (the window
  // system's reset), and their handles be reused: an entry counts only while the window still
  // carries its serial number in its user data.
  struct DefaultWindow {
    HWND window;
    LONG serial;
  };
  std::map<HWND, DefaultWindow> defaultWindows;
  LONG nextSerial = 0x494D0001;
  unsigned closeCount = 0;
};

ImeState& State();

// The process's one input context.
HIMC TheContext();
bool IsTheContext(HIMC himc);

// Returns the state to its start (the test controls' reset).
void ResetState();

}  // namespace platform::imm
