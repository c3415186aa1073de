#pragma once
// What the display box does with the parts: play one ("Do One"), play every part of one
// document ("Do All", parallel parts all started before any is waited for), and write a part's
// decoded data to a file of the user's choice ("File As"). Progress goes to the box's Info
// list (406).

#include <string>
#include <utility>
#include <vector>

#include "mime/tarvo.h"
#include "platform/win/win_types.h"

namespace mime::viewer {

class PartPlayer {
 public:
  PartPlayer(platform::win::HWND box, std::vector<BodyPart>& parts) : box_(box), parts_(parts) {}
  ~PartPlayer();

  // `selected` is the list position, or -1 for none (the first part is taken).
  void do_one(int selected);
  void do_all(int selected);
  void file_as(int selected);
  // Removes the data files of parts started without waiting whose programs have ended.
  void remove_finished_files();

 private:
  BodyPart* part_at(int selected);
  // Plays the part on `engine` (a fresh one); returns what ExecuteMailcapEntry returned.
  int play(Tarvo& engine, BodyPart& part);
  void wait_for_parallel_parts();
  void info(const std::string& line);

  platform::win::HWND box_;
  std::vector<BodyPart>& parts_;
  // Data files of parts started without waiting that nothing waits for (a parallel part played
  // on its own): removed once their task has ended.
  std::vector<std::pair<int, std::string>> loose_files_;
};

}  // namespace mime::viewer
