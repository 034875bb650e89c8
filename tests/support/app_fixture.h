// The whole menu program over a scripted console, fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

namespace kesmir::testing {

// Runs the whole menu program over `backend` until it ends (by quitting,
// by Ctrl-Break, or when the script runs out of keys); its exit status.
inline int RunMenuProgram(ScriptedBackend& backend) {
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
  try {
    program.Start();
  } catch (const ProgramEnded& ended) {
    return ended.status;
  }
  return -1;
}

class AppTest : public ::testing::Test {
 protected:
  // Starts the program and runs it until it ends: by quitting, by
  // Ctrl-Break, or when the script runs out of keys (kExitInputClosed).
  int RunProgram() {
    try {
      program.Start();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
  }

  // Runs one call and returns the exit status if the program ended in it.
  template <typename F>
  std::optional<int> RunToEnd(F&& body) {
    try {
      body();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
    return std::nullopt;
  }

  // The screen as the console holds it now (the model, not the last frame).
  const Screen& screen() const { return console.screen(); }

  ScriptedBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
};

}  // namespace kesmir::testing
