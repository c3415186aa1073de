#pragma once
// What the program start records in the task list. Internal to platform/process.

#include <string>
#include <string_view>

namespace platform {

// The module name of a program file: no directory, no ".exe", upper case.
std::string module_name(std::string_view path);

// Enters a started child; returns its handle.
int add_task(int process_id, std::string module, bool holds_terminal);

// Before starting a child that gets the terminal: releases the terminal through the hand-off
// when no other child holds it, and tells which process group the child joins (0: a new group
// of its own) and on which descriptor it is made the foreground (-1: none).
struct TerminalGrant {
  int fd = -1;
  int group = 0;
};
TerminalGrant acquire_terminal();
// Undoes acquire_terminal() for a child that did not start.
void abandon_terminal();
// After the child has started: the group it leads or joined.
void note_terminal_group(int group);

// Collects ended children; reclaims the terminal when the last holder has gone.
void reap_tasks();

}  // namespace platform
