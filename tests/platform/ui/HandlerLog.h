/*
 * Records the pointer events that scene objects receive as text, so a test can compare a whole
 * sequence with one string. Components given the same vector append to it in the order of
 * delivery, which makes the order between objects visible. Taking the log empties it, so each
 * check covers only the events since the last one.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/PointerEventData.h"

namespace uitest {

// Logs every pointer event it receives as "<id>.<Event>:<pointerId>".
class HandlerLog : public platform::Component,
                   public platform::IPointerEnterHandler,
                   public platform::IPointerExitHandler,
                   public platform::IPointerDownHandler,
                   public platform::IPointerUpHandler,
                   public platform::IPointerClickHandler {
  public:
    HandlerLog(std::vector<std::string>* log, std::string id) : _log(log), _id(std::move(id)) {}

    void OnPointerEnter(platform::PointerEventData& d) override { Add("Enter", d); }
    void OnPointerExit(platform::PointerEventData& d) override { Add("Exit", d); }
    void OnPointerDown(platform::PointerEventData& d) override { Add("Down", d); }
    void OnPointerUp(platform::PointerEventData& d) override { Add("Up", d); }
    void OnPointerClick(platform::PointerEventData& d) override { Add("Click", d); }

  private:
    void Add(const char* what, const platform::PointerEventData& d) {
        _log->push_back(_id + "." + what + ":" + std::to_string(d.pointerId));
    }
    // Not owned: the vector must outlive each component that writes to it.
    std::vector<std::string>* _log;
    std::string _id;
};

// The log as one line, emptied.
inline std::string Take(std::vector<std::string>& log) {
    std::string line;
    // The line is empty only before the first entry, so spaces fall between entries and an empty
    // log gives "".
    for (const auto& s : log) line += (line.empty() ? "" : " ") + s;
    log.clear();
    return line;
}

}  // namespace uitest
