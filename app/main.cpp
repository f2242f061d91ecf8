// tidefire: the game and its drone flight sandbox.
#include "app/command_line.h"
#include "app/play.h"

int main(int argc, char** argv) {
  app::ParseResult parsed = app::ParseCommandLine(argc, argv);
  if (parsed.done) return parsed.exitCode;
  if (parsed.run) return parsed.run(parsed.options);
  return app::RunPlay(parsed.options);
}
