#pragma once

// A reader of an application's accessibility tree that shares no code with the
// agent, to hold the agent's walk against: it speaks AT-SPI through libdbus's
// own pending calls on connections of its own (the application's peer-to-peer
// server where it has one, as libatspi does, else the accessibility bus), asks
// each object for its role, name, states, extents and child count (and, if
// asked to, what a listing says of it) in one round trip, and asks for the
// children of showing objects only (below a GTK 4 window, which marks only its
// windows showing, of visible ones).

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

struct DBusConnection;

namespace ombrix::bench {

// What the reader asks of each object.
enum class ReaderFacts {
  kPlace,   // role, name, states, extents, child count
  kListed,  // also what a listing of it says: its description, object attributes and
            // relations, and the text or value of a showing text or value object
};

struct ShowingRead {
  bool found = false;       // the process has an active window on the bus
  std::size_t visited = 0;  // objects asked about
  std::size_t showing = 0;  // of those, the showing ones, whose children were read
};

class ShowingReader {
 public:
  // Null when the session bus gives no accessibility bus.
  static std::unique_ptr<ShowingReader> connect();
  ~ShowingReader();
  ShowingReader(const ShowingReader&) = delete;
  ShowingReader& operator=(const ShowingReader&) = delete;

  // Reads the tree of `pid`'s active window, every call bounded by `timeout_ms`.
  ShowingRead read_active_window(pid_t pid, ReaderFacts facts, int timeout_ms);

 private:
  explicit ShowingReader(DBusConnection* bus) : bus_(bus) {}
  // The connection an application's calls go over.
  DBusConnection* connection_for(const std::string& bus_name, int timeout_ms);

  DBusConnection* bus_;
  std::map<std::string, DBusConnection*> peers_;  // by bus name; the bus where it has no server
};

}  // namespace ombrix::bench
