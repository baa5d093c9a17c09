// Drawing the studio's window: the picture scaled with its aspect, the
// timeline strip (beat ruler with bars, scene and clip blocks, the loop and
// the playhead), the F1 overlay and the reload errors.
#include <cmath>
#include <cstdio>
#include <string>

#include "gl/gl_entry_table.h"
#include "core/engine_context.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "render/render_target.h"
#include "studio/draw2d.h"
#include "studio/studio.h"

namespace {
constexpr Rgba kBackground{0.08f, 0.08f, 0.09f, 1.0f};
constexpr Rgba kRuler{0.16f, 0.16f, 0.18f, 1.0f};
constexpr Rgba kTick{0.45f, 0.45f, 0.5f, 1.0f};
constexpr Rgba kText{0.9f, 0.9f, 0.92f, 1.0f};
constexpr Rgba kDim{0.6f, 0.6f, 0.65f, 1.0f};
// Blocks take these two shades in turn by index parity, so neighbours stay distinguishable.
constexpr Rgba kScene[2] = {{0.22f, 0.32f, 0.5f, 1.0f}, {0.28f, 0.4f, 0.6f, 1.0f}};
constexpr Rgba kClip[2] = {{0.3f, 0.3f, 0.34f, 1.0f}, {0.36f, 0.36f, 0.41f, 1.0f}};
constexpr Rgba kLoop{0.95f, 0.75f, 0.2f, 0.25f};
constexpr Rgba kPlayhead{1.0f, 0.3f, 0.25f, 1.0f};
constexpr Rgba kPanel{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Rgba kError{1.0f, 0.45f, 0.4f, 1.0f};

// A label cut to fit `width` pixels.
void label(float x, float y, float width, const std::string& text, Rgba colour) {
  // Below 8 px no label is drawn. Otherwise a copy loses characters from its end until it fits in
  // `width` minus 4 px, which is a 2 px margin on each side; the loop also stops at an empty
  // string.
  if (width < 8.0f) return;
  std::string s = text;
  while (!s.empty() && draw2d::textWidth(s.c_str()) > width - 4.0f) s.pop_back();
  draw2d::text(x + 2.0f, y, s.c_str(), colour);
}
}  // namespace

// Paints back to front: picture, strip, overlay, then errors, so errors stay readable over
// everything else. The draw2d calls, those of the helpers included, must stay between begin and
// end.
void Studio::drawWindow() {
  // The window has to be bound before the viewport and clear, which act on the bound framebuffer.
  picture_.bindWindow();
  glViewport(0, 0, windowWidth_, windowHeight_);
  glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  draw2d::begin(windowWidth_, windowHeight_);
  uint32_t shown = picture_.texture();
  RenderGraph* post = EngineContext::instance().postGraph;
  // Output 0 shows the finished picture. A higher index shows that post node's first colour
  // texture; without a graph, such a node or its target, the picture stays.
  if (postOutput_ > 0 && post && postOutput_ < post->nodeCount() && post->node(postOutput_)->target)
    shown = post->node(postOutput_)->target->colourTexture(0);
  draw2d::texture(shown, pictureX_, pictureY_, pictureW_, pictureH_);
  drawStrip();
  if (overlay_) drawOverlay();
  drawErrors();
  draw2d::end();
  // The show's passes bind framebuffer 0 and find the picture again.
  picture_.redirect(true);
}

// Later items cover earlier ones: ruler background, ticks, scenes, clips in lanes, the loop across
// the full height, and last the playhead.
void Studio::drawStrip() {
  const StripLayout& s = strip_;
  const float rulerY = s.y, sceneY = s.y + StripLayout::kRulerHeight;
  const float clipY = sceneY + StripLayout::kSceneHeight + 2.0f;
  draw2d::rect(s.x, s.y, s.width, s.height(), kRuler);
  // Ruler: a tick every beat where they are 3 px apart, bars longer and
  // numbered where the numbers fit.
  const float beatPx = s.width / (s.lastBeat - s.firstBeat);
  const int32_t lastBeat = static_cast<int32_t>(s.lastBeat);
  // Numbers need about 28 px. At 3.2 px per beat a bar is 12.8 px, too narrow, but four bars are
  // 51.2 px, so bars 1, 5, 9 are numbered; at 1.5 px four bars give 24 px and every eighth is.
  const int32_t labelEvery = beatPx * 4.0f >= 28.0f ? 1 : (beatPx * 16.0f >= 28.0f ? 4 : 8);
  for (int32_t b = static_cast<int32_t>(s.firstBeat); b <= lastBeat; ++b) {
    const float x = s.xOfBeat(static_cast<float>(b));
    const bool bar = b % 4 == 0;
    if (!bar && beatPx < 3.0f) continue;
    draw2d::line(x, rulerY + (bar ? 2.0f : 10.0f), x, rulerY + StripLayout::kRulerHeight, kTick);
    // Bars count from 1 while beats count from 0: beat 8 opens bar 3.
    const int32_t barNumber = b / 4 + 1;
    if (bar && (barNumber - 1) % labelEvery == 0) {
      draw2d::text(x + 2.0f, rulerY + 2.0f, std::to_string(barNumber).c_str(), kDim);
    }
  }
  for (size_t i = 0; i < sceneBlocks_.size(); ++i) {
    const StripBlock& b = sceneBlocks_[i];
    // Ends are clamped to the last beat, so a scene starting at or past it would get a zero or
    // negative width.
    if (b.start >= s.lastBeat) continue;
    const float x0 = s.xOfBeat(b.start), x1 = s.xOfBeat(std::fmin(b.end, s.lastBeat));
    // The missing pixel leaves a gap before the next scene.
    draw2d::rect(x0, sceneY, x1 - x0 - 1.0f, StripLayout::kSceneHeight - 2.0f, kScene[i % 2]);
    label(x0, sceneY + 3.0f, x1 - x0, b.label, kText);
  }
  for (size_t i = 0; i < clipBlocks_.size(); ++i) {
    const StripBlock& b = clipBlocks_[i];
    const float x0 = s.xOfBeat(b.start), x1 = s.xOfBeat(std::fmin(b.end, s.lastBeat));
    const float y = clipY + StripLayout::kLaneHeight * static_cast<float>(b.lane);
    // Very short clips keep a 1 px sliver: 1.4 px less the gap would leave only 0.4.
    draw2d::rect(x0, y, std::fmax(1.0f, x1 - x0 - 1.0f), StripLayout::kLaneHeight - 1.0f, kClip[i % 2]);
    label(x0, y + 2.0f, x1 - x0, b.label, kDim);
  }
  const Transport& t = *transport_;
  if (t.loopLength() > 0) {
    const float x0 = s.xOfBeat(t.loopStart()), x1 = s.xOfBeat(t.loopEnd());
    draw2d::rect(x0, s.y, x1 - x0, s.height(), kLoop);
  }
  const float px = s.xOfBeat(t.beat());
  draw2d::rect(px - 1.0f, s.y, 2.0f, s.height(), kPlayhead);
}

// Collects all lines first, because the panel is sized from the widest line and the line count and
// must be drawn before the text.
void Studio::drawOverlay() {
  const Transport& t = *transport_;
  const float beat = t.beat();
  char line[256];
  std::vector<std::string> lines;
  // With four beats to a bar, beat 9.5 gives floor(2.375) + 1 = bar 3, and 9.5 - 8 + 1 = beat 2.5
  // within it.
  const int32_t bar = static_cast<int32_t>(std::floor(beat / BEATS_PER_BAR)) + 1;
  const float inBar = beat - static_cast<float>(bar - 1) * BEATS_PER_BAR + 1.0f;
  // The temporary loop string lives until the end of this statement, so its c_str() stays valid
  // during the call.
  std::snprintf(line, sizeof line, "beat %.2f  bar %d, beat %.2f of 4  %s  speed %g%s%s", beat, bar, inBar,
                t.playing() ? "playing" : "paused", t.speed(), t.musicAudible() ? "" : " (muted)",
                t.loopLength() ? ("  loop " + std::to_string(t.loopLength())).c_str() : "");
  lines.push_back(line);
  lines.push_back("scene " + sceneNameAt(beat));
  // Active clips by name, wrapped to the picture's width.
  std::string clips = "clips";
  for (const std::string& c : clipNamesAt(beat)) {
    // The width is tested before appending, so a name is never split; one wider than the limit
    // still gets a line. Five spaces stand in for "clips" on continuation lines.
    if (draw2d::textWidth((clips + " " + c).c_str()) > pictureW_ - 24.0f) {
      lines.push_back(clips);
      clips = "     ";
    }
    clips += " " + c;
  }
  lines.push_back(clips);
  std::snprintf(line, sizeof line, "%.1f fps  view %d  post output %d%s", fps_, view_, postOutput_,
                environmentStale_ ? "  environment maps stale" : "");
  lines.push_back(line);
  if (!lastReload_.what.empty()) {
    std::snprintf(line, sizeof line, "last reload %s: %.0f ms, %.0f ms from the save to its first frame%s",
                  lastReload_.what.c_str(), lastReload_.milliseconds, lastReload_.saveToFrameMs,
                  lastReload_.ok ? "" : " (failed)");
    lines.push_back(line);
  }
  for (PassProfiler* profiler : {sceneProfiler_, postProfiler_}) {
    // A profiler that is absent or has no measured frames gets no line.
    if (!profiler || profiler->frames() == 0) continue;
    std::string gpu = profiler == sceneProfiler_ ? "scene GPU ms" : "post GPU ms";
    // Node 0 is left out of the list; the total comes from the profiler, not from adding these
    // figures.
    for (int32_t i = 1; i < profiler->nodeCount(); ++i) {
      std::snprintf(line, sizeof line, " %d:%.1f", i, profiler->milliseconds(i));
      gpu += line;
    }
    std::snprintf(line, sizeof line, "  total %.1f", profiler->totalMilliseconds());
    lines.push_back(gpu + line);
  }
  float width = 0.0f;
  for (const std::string& l : lines) width = std::fmax(width, draw2d::textWidth(l.c_str()));
  const float x = pictureX_ + 8.0f, y = pictureY_ + 8.0f;
  draw2d::rect(x - 4.0f, y - 4.0f, width + 8.0f, 10.0f * static_cast<float>(lines.size()) + 6.0f, kPanel);
  for (size_t i = 0; i < lines.size(); ++i) draw2d::text(x, y + 10.0f * static_cast<float>(i), lines[i].c_str(), kText);
}

void Studio::drawErrors() {
  const std::vector<std::string> lines = errors();
  if (lines.empty()) return;
  float width = 0.0f;
  for (const std::string& l : lines) width = std::fmax(width, draw2d::textWidth(l.c_str()));
  const float x = pictureX_ + 8.0f;
  // Anchored to the picture's bottom edge, so the list grows upwards: three lines start 38 px
  // above it, and their panel spans from 42 to 6 px above it.
  const float y = pictureY_ + pictureH_ - 10.0f * static_cast<float>(lines.size()) - 8.0f;
  draw2d::rect(x - 4.0f, y - 4.0f, width + 8.0f, 10.0f * static_cast<float>(lines.size()) + 6.0f, kPanel);
  for (size_t i = 0; i < lines.size(); ++i) draw2d::text(x, y + 10.0f * static_cast<float>(i), lines[i].c_str(), kError);
}
