// A small clipboard manager for tests, as a desktop session has one: it owns
// CLIPBOARD_MANAGER, and when a program about to end asks it to SAVE_TARGETS, it copies the
// clipboard's texts and PNG picture and then serves them itself as the clipboard's owner.
// Usage: lz_clipboard_keeper READY_FILE — the file is created once the selection is owned.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// The one X connection, opened in main and used by atom and notify.
xcb_connection_t* g_x = nullptr;

// Interns `name`, creating the atom if needed, and gives XCB_ATOM_NONE when no reply comes.
xcb_atom_t atom(const char* name) {
  auto* reply =
      xcb_intern_atom_reply(g_x, xcb_intern_atom(g_x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

// Answers a selection request by sending SelectionNotify to the requestor. A property of
// XCB_ATOM_NONE tells it the conversion was refused. With an empty event mask, the X server
// delivers the event to the client that created `requestor`.
void notify(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
            xcb_timestamp_t time) {
  xcb_selection_notify_event_t event{};
  event.response_type = XCB_SELECTION_NOTIFY;
  event.time = time;
  event.requestor = requestor;
  event.selection = selection;
  event.target = target;
  event.property = property;
  xcb_send_event(g_x, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 64 unless READY_FILE is the one argument.
  if (argc != 2) return 64;
  g_x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_x)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data;
  const xcb_window_t window = xcb_generate_id(g_x);
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // A 1×1 input-only window that is never mapped. It is the selection owner and the target of this
  // program's own conversions. PROPERTY_CHANGE is the only event it selects.
  xcb_create_window(g_x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen->root_visual, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t clipboard = atom("CLIPBOARD");
  const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
  const xcb_atom_t saveTargets = atom("SAVE_TARGETS");
  const xcb_atom_t targets = atom("TARGETS");
  // Every clipboard conversion this program asks for lands in this property on `window`.
  const xcb_atom_t keep = atom("LZ_KEEPER_DATA");
  // The kinds worth keeping in a test; a real manager keeps more.
  const std::vector<xcb_atom_t> wanted = {atom("image/png"), atom("UTF8_STRING"), atom("text/plain;charset=utf-8")};

  xcb_set_selection_owner(g_x, window, manager, XCB_CURRENT_TIME);
  // Reads the owner back and ends with 2 unless it is this window.
  auto* owner = xcb_get_selection_owner_reply(g_x, xcb_get_selection_owner(g_x, manager), nullptr);
  const bool owned = owner && owner->owner == window;
  std::free(owner);
  if (!owned) return 2;
  // The ready file appears only after ownership is confirmed, so a test waiting for it knows
  // SAVE_TARGETS will reach this window. A file that cannot be created is ignored.
  if (std::FILE* ready = std::fopen(argv[1], "w")) std::fclose(ready);

  // `kept` maps target atoms to their bytes. `toFetch` holds the kinds still to copy, in the order
  // the clipboard offered them. `pending` is the SAVE_TARGETS request that is answered once
  // copying ends. `saving` is true from that request until it is answered.
  std::map<xcb_atom_t, std::string> kept;
  std::deque<xcb_atom_t> toFetch;
  bool fetchingTargets = false;
  xcb_selection_request_event_t pending{};
  bool saving = false;

  // Asks for one kind at a time, because every answer lands in the same `keep` property. It uses
  // the SAVE_TARGETS request's timestamp.
  const auto fetchNext = [&] {
    if (!toFetch.empty()) {
      xcb_convert_selection(g_x, window, clipboard, toFetch.front(), keep, pending.time);
      return;
    }
    // Everything copied: the clipboard is ours to serve, and the program may end.
    xcb_set_selection_owner(g_x, window, clipboard, XCB_CURRENT_TIME);
    // The stored request is answered with success even when nothing was kept.
    notify(pending.requestor, pending.selection, pending.target, pending.property, pending.time);
    saving = false;
  };

  while (xcb_generic_event_t* event = xcb_wait_for_event(g_x)) {
    // Masking with 0x7F drops the bit X sets on events delivered through SendEvent.
    switch (event->response_type & 0x7F) {
      case XCB_SELECTION_REQUEST: {
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        // A requestor that gives no property gets the reply in a property named after the target.
        const xcb_atom_t property = request->property ? request->property : request->target;
        // A second SAVE_TARGETS that arrives while saving matches no branch and is refused below.
        if (request->selection == manager && request->target == saveTargets && !saving) {
          saving = true;
          pending = *request;
          kept.clear();
          toFetch.clear();
          fetchingTargets = true;
          // Copying starts with the clipboard's TARGETS list.
          xcb_convert_selection(g_x, window, clipboard, targets, keep, request->time);
        } else if (request->selection == clipboard && request->target == targets) {
          // The list is TARGETS, then the kept kinds in atom order. For example, with text and PNG
          // kept, three atoms are sent, with format 32 and a count of 3.
          std::vector<xcb_atom_t> list = {targets};
          for (const auto& [kind, data] : kept) list.push_back(kind);
          xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                              static_cast<std::uint32_t>(list.size()), list.data());
          notify(request->requestor, request->selection, request->target, property, request->time);
        } else if (request->selection == clipboard && kept.count(request->target)) {
          const std::string& data = kept[request->target];
          xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                              static_cast<std::uint32_t>(data.size()), data.data());
          notify(request->requestor, request->selection, request->target, property, request->time);
        } else {
          // Any other selection or kind is refused.
          notify(request->requestor, request->selection, request->target, XCB_ATOM_NONE, request->time);
        }
        break;
      }
      case XCB_SELECTION_NOTIFY: {
        auto* answer = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        // Answers that arrive while not saving, or that were meant for another window, are
        // skipped.
        if (!saving || answer->requestor != window) break;
        std::string data;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (answer->property != XCB_ATOM_NONE) {
          auto* reply = xcb_get_property_reply(
              g_x, xcb_get_property(g_x, 1, window, keep, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 28), nullptr);
          if (reply) {
            type = reply->type;
            data.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
          }
          std::free(reply);
        }
        if (fetchingTargets) {
          fetchingTargets = false;
          const auto* offered = reinterpret_cast<const xcb_atom_t*>(data.data());
          // Queues the wanted kinds in the order they were offered. For example, an offer of
          // [TARGETS, UTF8_STRING, image/png] queues UTF8_STRING, then image/png. If the type is
          // not ATOM, nothing is queued, and fetchNext takes the clipboard at once with nothing
          // kept.
          for (std::size_t i = 0; type == XCB_ATOM_ATOM && i < data.size() / sizeof(xcb_atom_t); ++i)
            for (const xcb_atom_t kind : wanted)
              if (offered[i] == kind) toFetch.push_back(kind);
        } else if (!toFetch.empty()) {
          // A refused kind is dropped rather than kept as empty.
          if (answer->property != XCB_ATOM_NONE) kept[toFetch.front()] = data;
          toFetch.pop_front();
        }
        // Either starts the next conversion or finishes the save.
        fetchNext();
        break;
      }
      default:
        break;
    }
    std::free(event);
    // Requests are buffered by xcb, so replies and notifications only go out here.
    xcb_flush(g_x);
  }
  // Reached when the connection ends and xcb_wait_for_event gives null.
  return 0;
}
