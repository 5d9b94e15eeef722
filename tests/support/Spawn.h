#pragma once
// Starting a program of a test in a folder of its own, with exactly the
// environment given.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace test {

// This process's environment without the entries whose names start with
// the prefix.
inline std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    bool kept = true;
    for (const std::string& prefix : prefixes) kept = kept && text.rfind(prefix, 0) != 0;
    if (kept) environment.push_back(text);
  }
  return environment;
}

// The program with its arguments (the first is its own name) in the
// folder; false when it could not be started.
inline bool SpawnIn(const std::string& folder, const std::string& program, std::vector<std::string> arguments,
                    std::vector<std::string> environment, pid_t& pid) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace test
