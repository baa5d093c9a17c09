// Errors in the data/images sources and missing fonts stop the tool with a
// message that names the place, instead of producing a different picture.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/images/cards.h"
#include "tools/images/fonts.h"
#include "tools/images/hull_atlas.h"
#include "tools/images/source_file.h"

namespace images {
namespace {

// Runs one parser over the text and returns the message of the std::runtime_error it throws. Any
// other exception type passes through and fails the test.
std::string errorOf(void (*run)(const std::string&), const std::string& text) {
  try {
    run(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Empty means the source was accepted. No expected text is empty, so the search in the test then
  // fails.
  return "";
}

// The file name is only a label for messages, as the text comes from memory. Each call gets its
// own FontLibrary, so no font carries over from one case to the next.
void runCards(const std::string& text) {
  FontLibrary fonts;
  renderCards(parseSource(text, "cards.txt"), fonts);
}
void runAtlas(const std::string& text) { parseHullAtlas(parseSource(text, "hull_atlas.txt")); }

TEST(Sources, MalformedRecordsNameFileLineAndProblem) {
  const std::string font = "font f \"Inter\" \"Regular\" fonts-inter\n";
  struct Case {
    const char* what;
    void (*run)(const std::string&);
    std::string text;
    // A part of the message, so it may stop before the message ends.
    const char* expected;
  };
  const Case cases[] = {
      {"style of an unknown font", runCards, "style s nofont 10 0 1\n", "cards.txt:1: unknown font 'nofont'"},
      {"text before any card", runCards, font + "style s f 10 0 1\ntext s centre 1 1 \"x\"\n",
       "cards.txt:3: 'text' before the first 'card'"},
      {"card defined twice", runCards, "card 5\ncard 5\n", "cards.txt:2: card 5 is defined twice"},
      {"bad alignment", runCards, font + "style s f 10 0 1\ncard 5\ntext s middle 1 1 \"x\"\n",
       "cards.txt:4: alignment must be left, centre or right"},
      {"number expected", runCards, "composite wide 0\n", "cards.txt:1: not a number: 'wide'"},
      {"not a finite number", runCards, "composite nan 0\n", "cards.txt:1: not a number: 'nan'"},
      {"past the float range", runCards, "composite 1e39 0\n", "cards.txt:1: not a number: '1e39'"},
      {"unclosed quote", runCards, "card 5\ntext s centre 1 1 \"x\n", "cards.txt:2: unclosed quote"},
      {"region outside", runAtlas, "region a 0 0 100 100 none\n", "hull_atlas.txt:1: region 'a' and its gutter"},
      {"regions overlap", runAtlas, "region a 4 4 100 100 none\nregion b 104 4 200 100 x\n",
       "hull_atlas.txt:2: region 'b' overlaps 'a'"},
      {"material out of range", runAtlas, "material m 1.5 0 0 0 0.5\n", "hull_atlas.txt:1: material values"},
      {"mark in unknown region", runAtlas,
       font + "material m 0 0 0 0 0.5\nmark nowhere f 10 0 centre 1 1 m \"x\"\n", "no region 'nowhere'"},
      {"unknown record", runAtlas, "\n# comment\npanel a\n", "hull_atlas.txt:3: unknown record 'panel'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = errorOf(c.run, c.text);
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST(Sources, MissingFontIsAnErrorNotAFallback) {
  // Fontconfig answers an unknown family with its nearest match, so a successful lookup alone
  // doesn't prove that the font is installed.
  FontSpec absent{"Luminal Nonexistent Sans", "Regular", "fonts-nonexistent"};
  try {
    findFontFile(absent);
    FAIL() << "fontconfig's fallback face was accepted";
  } catch (const std::runtime_error& e) {
    std::string message = e.what();
    // The message must carry both the family and the package name from the spec.
    EXPECT_NE(message.find("Luminal Nonexistent Sans"), std::string::npos) << message;
    EXPECT_NE(message.find("fonts-nonexistent"), std::string::npos) << message;
  }
  // A face that exists in another style is not the asked one either.
  EXPECT_THROW(findFontFile(FontSpec{"Inter", "Condensed Hairline", "fonts-inter"}), std::runtime_error);
  // The counterpart that must succeed: an exact family and style, recognised by its file name. It
  // needs the Inter fonts installed.
  EXPECT_NE(findFontFile(FontSpec{"Inter Display", "Extra Light", "fonts-inter"}).find("InterDisplay-ExtraLight"),
            std::string::npos);
}

}  // namespace
}  // namespace images
