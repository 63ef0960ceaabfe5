#pragma once

#include <optional>
#include <string>

#include "platform/math/Vector.h"
#include "platform/ui/RichTextMarkup.h"
#include "platform/ui/Text.h"

namespace platform {

// A label whose `text` is markup (RichTextMarkup.h): coloured spans and
// links. A span's colour replaces the label's colour (alpha: the span's ×
// the label's drawn alpha). Main thread only.
class RichText : public Text {
  public:
    // The id of the link whose text lies under `screenPoint` (pixels, y
    // down): the boxes of a link's text pieces, one line high each.
    std::optional<std::string> FindLink(Vec2 screenPoint);

    // The markup of `text`, parsed (cached until `text` changes).
    const RichTextMarkup::Parsed& Parsed() const;

  protected:
    std::vector<TextRun> Runs() const override;
    Color StyleColor(int style, Color base) const override;

  private:
    mutable std::string _parsedText;
    mutable RichTextMarkup::Parsed _parsed;
    mutable bool _hasParsed = false;
};

}  // namespace platform
