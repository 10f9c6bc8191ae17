#include "driver/live.h"

#include "driver/commands.h"

namespace driver {

namespace {

// The browser's run as the place the driver's commands act: time is the browser's, so `wait`
// and `drag` go back to the caller to carry out.
class LiveHost : public Host {
 public:
  explicit LiveHost(LiveApp& a) : a_(a) {}
  rt::Player* hostPlayer() override { return a_.player(); }
  app::App* hostApp() override { return a_.app ? a_.app() : nullptr; }
  void restart() override { a_.restart(); }
  nlohmann::json carryWait(double ms) override { return {{"wait", ms}}; }
  nlohmann::json carryDrag(double x1, double y1, double x2, double y2, double ms) override {
    return {{"drag", {x1, y1, x2, y2, ms}}};
  }
  nlohmann::json platformState() override { return a_.platformState(); }
  std::optional<bool> answer(const std::string& text) override { return a_.answer(text); }
  nlohmann::json shot(const std::string& file) override { return a_.shot(file); }

 private:
  LiveApp& a_;
};

}  // namespace

nlohmann::json liveCommand(LiveApp& app, const std::string& line) {
  LiveHost host(app);
  return command(host, line);
}

}  // namespace driver
