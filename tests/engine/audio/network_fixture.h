// Shared by the network module's tests: COM entered, the peer controls reset with a directory
// of the test's own, the engine log written to a file of this process, and the module's peer
// made fresh for each test and released after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/network.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/testing/dplay8.h"
#include "tests/platform/dplay8/dplay8_helpers.h"

namespace network_test {

// The module's own application GUID, for peers that meet it.
inline const GUID kModuleApp = {
    0x02AE835D, 0x9179, 0x485F, {0x83, 0x43, 0x90, 0x1D, 0x32, 0x7C, 0xE7, 0x94}};

// The module's error text (and its finished flag).
inline std::string ErrorText(uint32_t* finished = nullptr) {
  char text[VornNetwork::kErrorTextSize];
  std::memset(text, 'x', sizeof(text));
  const uint32_t f = VornNetwork::GetErrorText(text);
  if (finished) *finished = f;
  return text;
}

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    platform::testing::ResetDirectPlay();
    platform::testing::SetDirectPlayDirectoryPort(dplay8_test::FreePort());
    char folder[] = "/tmp/vorn_network_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    vorn_app::CopyBounded(vorn_app::S().exeDirectory, folder, VornApp::kNameSize);
    VornApp::SetLogFile("network.log");
    ASSERT_EQ(VornNetwork::CreatePeer(), 1);
    Log();  // the peer's creation lines are not the test's
  }
  void TearDown() override {
    VornNetwork::ReleasePeer();
    platform::testing::ResetDirectPlay();
    vorn_app::S().logPath[0] = '\0';
    std::remove((folder_ + "/network.log").c_str());
    rmdir(folder_.c_str());
    CoUninitialize();
  }

  // The log's lines since the last call (without line ends), and the log emptied.
  std::vector<std::string> Log() {
    const std::string path = folder_ + "/network.log";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(path.c_str());
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  static std::string ErrorText(uint32_t* finished = nullptr) {
    return network_test::ErrorText(finished);
  }

  std::string folder_;
};

}  // namespace network_test
