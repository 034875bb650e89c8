// A console over a scripted backend, fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"

namespace kesmir::testing {

class ConsoleTest : public ::testing::Test {
 protected:
  // Runs `body` and returns the exit status if the program ended in it.
  std::optional<int> RunToEnd(const std::function<void()>& body) {
    try {
      body();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
    return std::nullopt;
  }

  ScriptedBackend backend;
  Console console{backend};
};

}  // namespace kesmir::testing
