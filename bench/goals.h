// The goals the benchmarks hold the program to, each as a row of one table:
// every benchmark prints its own figures, and appends the rows of its goals
// to the file named by KESMIR_BENCH_GOALS, which `make bench` prints last,
// so that every goal can be read in one place.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kesmir::bench {

struct GoalRow {
  std::string figure;
  std::string ours;    // kesmir's figure
  std::string theirs;  // ncurses' figure, where it has one
  std::string ratio;   // kesmir / ncurses, where there is one
  std::string goal;
  bool met = false;
};

inline const char* GoalVerdict(bool met) { return met ? "met" : "**MISSED**"; }

inline constexpr const char* kGoalTableHead =
    "| Figure | kesmir | ncurses | kesmir/ncurses | Goal | |\n"
    "|---|---:|---:|---:|---|---|\n";

inline std::string GoalLine(const GoalRow& row) {
  return "| " + row.figure + " | " + row.ours + " | " + row.theirs + " | " + row.ratio + " | " +
         row.goal + " | " + GoalVerdict(row.met) + " |\n";
}

// Appends the row to the goals file, where one is named; the first row
// comes after the table's head.
inline void NoteGoal(const GoalRow& row) {
  const char* path = std::getenv("KESMIR_BENCH_GOALS");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) std::fputs(kGoalTableHead, file);
    std::fputs(GoalLine(row).c_str(), file);
    std::fclose(file);
  }
}

}  // namespace kesmir::bench
