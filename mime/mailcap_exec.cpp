#include "mime/mailcap_exec.h"

#include "mime/command_template.h"
#include "mime/engine_host.h"
#include "mime/fatal_error.h"
#include "mime/part_file.h"
#include "mime/run_program.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_fs.h"
#include "platform/process/task_list.h"

namespace mime {

namespace {

// A new private file under the next free temporary name.
std::unique_ptr<platform::DosFile> make_temp(const std::optional<std::string>& extension,
                                             std::string& name_r) {
  std::unique_ptr<platform::DosFile> f = temp_names().create(
      extension ? std::optional<std::string_view>(*extension) : std::nullopt, name_r);
  if (!f) fatal_error("Can't create temporary file");
  return f;
}

}  // namespace

int ExecuteMailcapEntry(Tarvo& engine, BodyPart& part) {
  const MailcapEntry& entry = part.entry;
  std::optional<std::string> out_filter = entry_field(entry, "out-filter");
  std::optional<std::string> extension = entry_field(entry, "file-extension");
  std::string data_file;
  std::unique_ptr<platform::DosFile> data = make_temp(extension, data_file);

  if (out_filter) {
    // The data file stays reserved under our name, empty, for the filter to fill.
    if (!data->close()) fatal_error("Can't write temporary file");
    data.reset();
    std::string raw_file;
    std::unique_ptr<platform::DosFile> raw = make_temp(entry_field(entry, "of-ext"), raw_file);
    ExpandedCommand filter = expand_filter_command(*out_filter, raw_file, data_file, engine);
    part.kept_file.clear();
    write_part_file(engine, part, std::move(raw));
    run_and_wait(filter.line, true);
    platform::remove_file(raw_file);
  }

  part.kept_file.clear();
  ExpandedCommand command = expand_command(entry.command.value_or(""), data_file, engine);
  if (command.file_count == 0) {
    show_trace("Opps...", "ExecuteMailcapEntry");
    if (data) data->close();
    platform::remove_file(data_file);
    return 0;
  }
  if (!out_filter) {
    bool empty = write_part_file(engine, part, std::move(data));
    if (empty && entry.type.compare(0, 4, "text") == 0) {
      show_trace("Empty file", "ExecuteMailcapEntry");
      platform::remove_file(data_file);
      return 0;
    }
  }
  int task = 0;
  int result = run_and_wait(command.line, part.mode != 'P', &task);
  if (part.mode == 'P' && result > 0) {
    part.kept_file = data_file;
  } else if (task > 0 && platform::IsTask(task)) {
    // The wait was cut short (the viewer is closing) while the command still reads the file:
    // it stays, in the caller's hands like a part started without waiting.
    part.kept_file = data_file;
    return task;
  } else {
    platform::remove_file(data_file);
  }
  return result;
}

}  // namespace mime
