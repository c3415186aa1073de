/*
 * Routes the engine's messages, Info lines and waits to one process-wide host pointer, and falls
 * back to a built-in console host while that pointer is null.
 */
#include "mime/engine_host.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/process/task_list.h"

namespace mime {

namespace {

class PlainHost : public EngineHost {
 public:
  void show_trace(std::string_view text, std::string_view caption) override {
    // The views need not end in a zero byte, so each is printed with its length as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
  void add_info(std::string_view) override {}
  void wait_for_task(int task) override {
    while (platform::IsTask(task)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

PlainHost g_plain;
EngineHost* g_host = nullptr;

}  // namespace

void set_engine_host(EngineHost* host) { g_host = host; }
EngineHost& engine_host() { return g_host ? *g_host : g_plain; }

void show_trace(std::string_view text, std::string_view caption) {
  engine_host().show_trace(text, caption);
}

}  // namespace mime
