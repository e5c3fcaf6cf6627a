// The command line of dentmoor-rooms.
#pragma once

#include <string>
#include <vector>

#include "server/room_server.h"

namespace rooms {

struct ServerOptions {
  bool help = false;
  ServerConfig config;
  std::string directory;   // empty: in the process
  std::string contentDir;  // empty: beside the program
};

extern const char* kServerUsage;

// False, with a one-line error, for bad options.
bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions* out,
                        std::string* error);

}  // namespace rooms
