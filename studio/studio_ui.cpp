// The studio's window in Dear ImGui panels: the transport bar along the top,
// the picture (a GL texture, scaled with its aspect) with the badges that
// say how it differs from the show's, the inspector and the messages on the
// right, and the strip along the bottom (ruler with the beat grid and the
// bookmarks, the music's waveform, scenes, clips, one row per selected track
// with its key markers and the curve of the first one).
//
// Index: names of views and nodes · badges · window · transport bar ·
// picture · inspector · messages · strip.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "render/render_target.h"
#include "studio/studio.h"
#include "studio/ui_backend.h"
#include "timeline/clip.h"
#include "timeline/param_slots.h"
#include "timeline/track_eval.h"

namespace {
// The panels are placed again each frame by window(), so the flags forbid moving, resizing and
// collapsing, and keep positions out of the ini file. Without NoBringToFrontOnFocus a click on the
// picture would raise that panel above the overlay window lying over it.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus;
// Height of the transport bar. drawWindow() takes it off the area left for the picture and starts
// the panels below it.
constexpr float kBarHeight = 30.0f;

// The view number is the index, so the order is fixed by what view_ means to the renderer. The
// literal 10 is repeated in pictureBadges() and in the view combo; a new view has to change those
// bounds too.
const char* const kViewNames[10] = {
    "picture",   "normals",     "texture coordinates", "albedo",   "G-buffer quarters",
    "reflections", "raw occlusion", "occlusion",        "distance", "composite tile counters",
};
// Indexed by the post graph's node number. Nodes past the end of the table still get a label
// through postNodeName(): with these 12 entries, node 11 is "final composite" and node 12 becomes
// "node 12". The order must follow the order of the graph's nodes.
const char* const kPostNodeNames[] = {
    "shaded frame", "particles",  "temporal accumulation", "motion blur", "bokeh, first pass",
    "bokeh and overlay", "chromatic aberration", "radial blur", "blur pyramid", "feedback glow",
    "streaks", "final composite",
};
// Indexed by a clip's interpolation kind. The places that read it clamp the kind to 0..4 first, so
// a sixth kind needs a new entry here, wider clamps and a longer loop in the easing combo.
const char* const kInterpolationNames[] = {"step", "linear", "Catmull-Rom", "cosine blend", "Hermite"};
// Indexed by blend mode 0..2, which the callers test before reading. Mode 0, "replace", is the one
// under which drawValueEditor() can turn a typed value into a key.
const char* const kBlendNames[] = {"replace", "add", "multiply"};

ImU32 rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

// Cuts the directories off a path, so that "shows/demo/clips.cpp" becomes "clips.cpp". A path
// without a slash comes back whole, and a path that ends in one gives an empty string.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a panel at a fixed place. The size is kept at one pixel or more because Dear ImGui reads a
// zero as "fit this axis to the content". Begin's result is ignored, and the caller owes one
// ImGui::End() whatever it was.
void window(const char* name, float x, float y, float w, float h, ImGuiWindowFlags extra = 0) {
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
  ImGui::Begin(name, nullptr, kPanel | extra);
}

// Text clipped to a box.
void clippedText(ImDrawList* list, float x0, float y, float x1, ImU32 colour, const std::string& text) {
  // Boxes narrower than 10 pixels get no text, since not even a letter would be readable after the
  // 3 pixel indent. The clip rectangle is intersected with the current one, so text in the strip
  // also stays inside the strip.
  if (x1 - x0 < 10.0f) return;
  list->PushClipRect(ImVec2(x0, y), ImVec2(x1, y + 20.0f), true);
  list->AddText(ImVec2(x0 + 3.0f, y), colour, text.c_str());
  list->PopClipRect();
}
}  // namespace

// --- badges -----------------------------------------------------------------

std::vector<std::string> pictureBadges(int32_t view, int32_t postOutput, const std::string& postName, bool freeCamera,
                                       int32_t loopLength, double speed, bool playing, bool musicSilent,
                                       int32_t previewScale) {
  std::vector<std::string> out;
  if (view > 0 && view < 10) out.push_back("VIEW " + std::to_string(view) + ": " + kViewNames[view]);
  if (postOutput > 0) out.push_back("POST NODE " + std::to_string(postOutput) + ": " + postName);
  if (freeCamera) out.push_back("FREE CAMERA");
  if (loopLength > 0) out.push_back("LOOP " + std::to_string(loopLength));
  // An exact comparison is enough to tell normal speed from a changed one; a value merely close to
  // 1 also gets a badge. %g drops trailing zeros: 0.5 reads "SPEED 0.5x" and 2 reads "SPEED 2x".
  if (speed != 1.0) {
    char text[32];
    std::snprintf(text, sizeof text, "SPEED %gx", speed);
    out.push_back(text);
  }
  // Silence is expected while the show is paused, so the badge needs both conditions.
  if (playing && musicSilent) out.push_back("MUSIC SILENT");
  if (previewScale > 1) out.push_back("PREVIEW 1/" + std::to_string(previewScale));
  return out;
}

// Falls back to "node N" for numbers outside the table, so a graph with more nodes than names
// still has usable labels in the combo, the badges and the overlay.
std::string Studio::postNodeName(int32_t node) const {
  constexpr int32_t count = static_cast<int32_t>(sizeof kPostNodeNames / sizeof kPostNodeNames[0]);
  return node >= 0 && node < count ? kPostNodeNames[node] : "node " + std::to_string(node);
}

// Gathers the studio's state for pictureBadges(). The music flag is inverted on the way: the
// member says that it runs, the parameter that it is silent.
std::vector<std::string> Studio::badges() const {
  const Transport& t = *transport_;
  return pictureBadges(view_, postOutput_, postNodeName(postOutput_), freeCamera_.on, t.loopLength(), t.speed(),
                       t.playing(), !musicRunning_, previewScale_);
}

// --- window -------------------------------------------------------------------

void Studio::drawWindow() {
  picture_.bindWindow();
  glViewport(0, 0, windowWidth_, windowHeight_);
  glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ui::newFrame();
  const float W = static_cast<float>(windowWidth_), H = static_cast<float>(windowHeight_);
  // Counted before the panels run, so a track picked in the inspector during this frame changes
  // the strip's height on the next one. That delay is one reason why layoutPending_ waits some
  // frames before key positions are printed.
  const size_t rows = selectedTracks_.size();
  // The strip grows with its content up to half the window. With 4 clip lanes and 2 selected
  // tracks it wants 150 + 32 + 40 + 110 = 332 pixels, which fits in a window 1080 high. The 110
  // are for the curve, which needs at least one row; lanes count up to 8, as in drawStrip().
  const float stripH = std::min(H * 0.5f, 150.0f + 8.0f * static_cast<float>(std::min(strip_.clipLanes, 8)) +
                                              20.0f * static_cast<float>(rows) + (rows ? 110.0f : 0.0f));
  const float areaH = H - kBarHeight - stripH;
  // The inspector: a third of the window, at least the 540 pixels that its
  // longest names, clips and values take (at most half the window), and
  // also what the picture cannot use (its height leaves bars at its sides),
  // up to six tenths.
  const float aspect = static_cast<float>(options_.width) / static_cast<float>(options_.height);
  // Width at which the picture fills the area's height, with the same 8 pixel margin that
  // drawPicture() takes off.
  const float pictureNeeds = (areaH - 8.0f) * aspect + 8.0f;
  // For a 16:9 show, no selected tracks and 4 lanes, a 1920 x 1080 window leaves areaH = 868. The
  // picture could use about 1537 pixels, so 383 are spare, and the third of the window wins: 653.
  // At 2560 x 900 areaH is 688, the picture needs 1217, and the 1343 left over go to the
  // inspector, below the cap of 1536.
  const float right = std::min(std::max(std::min(std::max(W * 0.34f, 540.0f), W * 0.5f), W - pictureNeeds), W * 0.6f);
  drawTransportBar();
  drawPicture(0.0f, kBarHeight, W - right, areaH);
  drawInspector(W - right, kBarHeight, right, areaH * 0.62f);
  drawMessages(W - right, kBarHeight + areaH * 0.62f, right, areaH * 0.38f);
  drawStrip(0.0f, H - stripH, W, stripH);
  ui::render();
  // The show's passes bind framebuffer 0 and find the picture again.
  picture_.redirect(true);
}

// --- transport bar ------------------------------------------------------------

void Studio::drawTransportBar() {
  Transport& t = *transport_;
  window("##transport", 0.0f, 0.0f, static_cast<float>(windowWidth_), kBarHeight,
         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
  const float beat = t.beat();
  // Bars count from 1. floor() rather than a plain cast keeps beats before zero out of bar 1,
  // because a cast rounds toward zero.
  const int32_t bar = static_cast<int32_t>(std::floor(beat / BEATS_PER_BAR)) + 1;
  ImGui::Text("beat %.2f  bar %d  %s  %.1f fps", beat, bar, sceneNameAt(beat).c_str(), fps_);
  ImGui::SameLine();
  if (ImGui::Button(t.playing() ? "Pause" : "Play")) t.togglePlay();
  ImGui::SameLine();
  ImGui::TextDisabled("scale");
  for (int32_t scale : {1, 2, 4}) {
    // Each radio button compares with the current scale and calls setPreviewScale() on a click, so
    // the buttons hold no state of their own.
    ImGui::SameLine();
    const std::string label = scale == 1 ? "1" : "1/" + std::to_string(scale);
    if (ImGui::RadioButton(label.c_str(), previewScale_ == scale)) setPreviewScale(scale);
  }
  ImGui::SameLine();
  // The checkbox toggles a local copy; the real flag is changed through setFreeCamera(), which is
  // called on the frame of the click and not on the others.
  bool free = freeCamera_.on;
  if (ImGui::Checkbox("free cam (F)", &free)) setFreeCamera(free);
  ImGui::SameLine();
  if (ImGui::Button("cam key (K)")) setCameraKeyHere();
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("the %s camera as keys at the playhead in the clip that keys the camera here",
                      freeCamera_.on ? "free" : "shown");
  ImGui::SameLine();
  // Asked again each frame, so the button greys out as soon as the history has nothing to undo.
  // BeginDisabled and EndDisabled have to stay paired whether or not the button was pressed.
  ImGui::BeginDisabled(!edits_.editor().history().canUndo());
  if (ImGui::Button("undo")) undoEdit();
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!edits_.editor().history().canRedo());
  if (ImGui::Button("redo")) redoEdit();
  ImGui::EndDisabled();
  const ImGuiIO& io = ImGui::GetIO();
  // While a text field has the keyboard, Ctrl+Z belongs to that field's own undo, hence the
  // WantTextInput test. The false passed to IsKeyPressed turns key repeat off: holding the keys
  // takes back one edit, not a run of them. Ctrl+Shift+Z and Ctrl+Y both redo.
  if (io.KeyCtrl && !io.WantTextInput) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z), false)) {
      if (io.KeyShift)
        redoEdit();
      else
        undoEdit();
    } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Y), false)) {
      redoEdit();
    }
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120.0f);
  // view_ indexes the name table directly here, so whatever sets it has to keep it within 0..9.
  // The label is a temporary string that lives until the condition has been evaluated; taking its
  // c_str() into a variable beforehand would leave a dangling pointer.
  if (ImGui::BeginCombo("##view", (std::to_string(view_) + " " + kViewNames[view_]).c_str())) {
    for (int32_t v = 0; v < 10; ++v)
      if (ImGui::Selectable((std::to_string(v) + " " + kViewNames[v]).c_str(), v == view_)) view_ = v;
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(130.0f);
  RenderGraph* post = EngineContext::instance().postGraph;
  // Without a post graph the combo offers entry 0 alone. Entry 0 stands for the finished picture
  // and not for the graph's node 0, so it is labelled "picture" instead of by the node's name.
  const int32_t nodes = post ? post->nodeCount() : 1;
  if (ImGui::BeginCombo("##post", postOutput_ == 0 ? "post: picture" : ("post " + std::to_string(postOutput_) + " " + postNodeName(postOutput_)).c_str())) {
    for (int32_t n = 0; n < nodes; ++n)
      if (ImGui::Selectable(n == 0 ? "picture" : (std::to_string(n) + " " + postNodeName(n)).c_str(), n == postOutput_))
        postOutput_ = n;
    ImGui::EndCombo();
  }
  ImGui::End();
}

// --- picture ------------------------------------------------------------------

void Studio::drawPicture(float x, float y, float w, float h) {
  window("##picture", x, y, w, h, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
  const float aspect = static_cast<float>(options_.width) / static_cast<float>(options_.height);
  // Fits by whichever side is tighter. In a panel of 1267 x 868 a 16:9 picture could be 1259 wide
  // by the width and 1529 by the height; 1259 wins and the height follows as 708. The rest is
  // split evenly on both sides.
  pictureW_ = std::min(w - 8.0f, (h - 8.0f) * aspect);
  pictureH_ = pictureW_ / aspect;
  pictureX_ = x + (w - pictureW_) * 0.5f;
  pictureY_ = y + (h - pictureH_) * 0.5f;
  uint32_t shown = picture_.texture();
  RenderGraph* post = EngineContext::instance().postGraph;
  // A node number beyond the graph, or a node without a target of its own, leaves the finished
  // picture on show instead of failing.
  if (postOutput_ > 0 && post && postOutput_ < post->nodeCount() && post->node(postOutput_)->target)
    shown = post->node(postOutput_)->target->colourTexture(0);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Texture rows run bottom-up. Post nodes hold the picture at the preview
  // size too; the part in use is the same fraction of every target.
  const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(shown));
  // The texture coordinates run from v = 1 at the top to v = 0 at the bottom, which turns the
  // picture upright.
  list->AddImage(id, ImVec2(pictureX_, pictureY_), ImVec2(pictureX_ + pictureW_, pictureY_ + pictureH_),
                 ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
  // The picture area takes the mouse for the free camera.
  ImGui::SetCursorScreenPos(ImVec2(pictureX_, pictureY_));
  // Dear ImGui asserts on an invisible button of zero size, so a window squeezed to nothing still
  // gets one pixel.
  ImGui::InvisibleButton("##pictureArea", ImVec2(std::max(pictureW_, 1.0f), std::max(pictureH_, 1.0f)));
  // The button stays active while the mouse is held, so a drag goes on turning the camera after
  // the pointer has left the picture. Screen y grows downward, hence the minus: 100 pixels up pass
  // +0.5, 100 pixels right pass +0.5 on the other axis.
  if (freeCamera_.on && ImGui::IsItemActive()) {
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    moveFreeCamera(0.0f, 0.0f, 0.0f, d.x * 0.005f, -d.y * 0.005f);
  }
  // The wheel needs the pointer over the picture but no held button.
  if (freeCamera_.on && ImGui::IsItemHovered() && ImGui::GetIO().MouseWheel != 0.0f)
    moveFreeCamera(ImGui::GetIO().MouseWheel * 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
  // Badges: every way the picture is not the show's, in a row at the top.
  float bx = pictureX_ + 6.0f;
  for (const std::string& b : badges()) {
    const ImVec2 size = ImGui::CalcTextSize(b.c_str());
    list->AddRectFilled(ImVec2(bx, pictureY_ + 6.0f), ImVec2(bx + size.x + 10.0f, pictureY_ + 10.0f + size.y),
                        rgba(230, 140, 20, 230), 3.0f);
    list->AddText(ImVec2(bx + 5.0f, pictureY_ + 8.0f), rgba(20, 15, 5), b.c_str());
    // The box is 10 pixels wider than its text, and 6 more separate it from the next badge.
    bx += size.x + 16.0f;
  }
  // While environment maps are being captured, a bar along the bottom names the next step.
  // progress() is taken as a fraction from 0 to 1: it is multiplied by 100 for the text and by the
  // bar's inner width for the blue line.
  if (capture_.active()) {
    char text[128];
    std::snprintf(text, sizeof text, "environment maps: %s (%.0f%%), the old ones in use",
                  capture_.nextStepName().c_str(), capture_.progress() * 100.0f);
    const float py = pictureY_ + pictureH_ - 26.0f;
    list->AddRectFilled(ImVec2(pictureX_ + 6.0f, py), ImVec2(pictureX_ + pictureW_ - 6.0f, py + 20.0f),
                        rgba(0, 0, 0, 170));
    list->AddRectFilled(ImVec2(pictureX_ + 6.0f, py + 16.0f),
                        ImVec2(pictureX_ + 6.0f + (pictureW_ - 12.0f) * capture_.progress(), py + 20.0f),
                        rgba(90, 170, 255));
    list->AddText(ImVec2(pictureX_ + 10.0f, py + 1.0f), rgba(230, 230, 235), text);
  }
  if (overlay_) drawOverlay();
  ImGui::End();
}

// Called from drawPicture() between its window() and End(). Dear ImGui allows this nesting and
// makes the overlay a window of its own, so it needs its own End() before the picture panel goes
// on.
void Studio::drawOverlay() {
  // The overlay: what the frame is made of, over the picture's corner.
  ImGui::SetNextWindowPos(ImVec2(pictureX_ + 8.0f, pictureY_ + 34.0f));
  // Applies to the next Begin() alone, like the position and the size limits around it; these
  // calls have to stay ahead of it.
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(pictureW_ - 16.0f, 100.0f), pictureH_ - 40.0f));
  // NoInputs lets the mouse through to the picture's invisible button. Without it the free camera
  // would lose drags and wheel turns that start over the overlay.
  ImGui::Begin("##overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
  const Transport& t = *transport_;
  const float beat = t.beat();
  ImGui::PushTextWrapPos(std::max(pictureW_ - 40.0f, 100.0f));
  ImGui::Text("beat %.2f  bar %d  %s  speed %g%s", beat, static_cast<int32_t>(std::floor(beat / BEATS_PER_BAR)) + 1,
              t.playing() ? "playing" : "paused", t.speed(), musicRunning_ ? "" : "  (music silent)");
  ImGui::Text("scene %s", sceneNameAt(beat).c_str());
  std::string clips = "clips";
  for (const std::string& c : clipNamesAt(beat)) clips += " " + c;
  ImGui::TextUnformatted(clips.c_str());
  ImGui::Text("%.1f fps  view %d %s  post output %d %s%s", fps_, view_, kViewNames[view_], postOutput_,
              postOutput_ ? postNodeName(postOutput_).c_str() : "", environmentStale_ ? "  environment maps stale" : "");
  if (!lastReload_.what.empty()) {
    // The time from the save to the first frame is printed once that frame has been shown; until
    // then the line gives the reload's own time.
    if (lastReload_.shown)
      ImGui::Text("last reload %s: %.0f ms, %.0f ms from the save to its first frame%s", lastReload_.what.c_str(),
                  lastReload_.milliseconds, lastReload_.saveToFrameMs, lastReload_.ok ? "" : " (failed)");
    else
      ImGui::Text("last reload %s: %.0f ms%s", lastReload_.what.c_str(), lastReload_.milliseconds,
                  lastReload_.ok ? "" : " (failed)");
  }
  for (PassProfiler* profiler : {sceneProfiler_, postProfiler_}) {
    // The profiler pointers may be null, and one that has measured no frame yet has nothing to
    // print.
    if (!profiler || profiler->frames() == 0) continue;
    const bool scene = profiler == sceneProfiler_;
    std::string gpu = scene ? "scene GPU ms" : "post GPU ms";
    char part[96];
    // Starts at 1, so node 0 is not listed. Scene nodes appear by number and post nodes by name,
    // because the name table covers the post graph alone.
    for (int32_t i = 1; i < profiler->nodeCount(); ++i) {
      std::snprintf(part, sizeof part, "  %s %.1f", scene ? std::to_string(i).c_str() : postNodeName(i).c_str(),
                    profiler->milliseconds(i));
      gpu += part;
    }
    std::snprintf(part, sizeof part, "  total %.1f", profiler->totalMilliseconds());
    ImGui::TextUnformatted((gpu + part).c_str());
  }
  ImGui::PopTextWrapPos();
  ImGui::End();
}

// --- inspector ----------------------------------------------------------------

void Studio::drawInspector(float x, float y, float w, float h) {
  window("Parameters at the playhead", x, y, w, h);
  char filter[128];
  // Dear ImGui edits a plain char buffer, so the filter is copied in each frame and copied back
  // when it changes. The buffer holds 127 characters and the terminator; longer text is cut.
  std::snprintf(filter, sizeof filter, "%s", inspectorFilter_.c_str());
  ImGui::SetNextItemWidth(-1.0f);
  if (ImGui::InputTextWithHint("##filter", "filter by name", filter, sizeof filter)) inspectorFilter_ = filter;
  // Computed after the filter field, so a keystroke takes effect in the same frame. The value
  // editor gets these filtered rows too: a clicked parameter that the filter hides has no editor
  // until it is visible again.
  const std::vector<ParamRow> rows = edits_.inspector().rowsAt(transport_->beat(), inspectorFilter_);
  drawValueEditor(rows);
  // Every column as wide as its widest cell (the clip names and file:line
  // of "set by" are what a row is for); a panel too narrow for them
  // scrolls sideways instead of cutting them off.
  // Two lines a parameter: its name with what set it under it, and its
  // value. Every column is as wide as its widest cell (clip names and
  // file:line are what a row is for); a panel too narrow for them scrolls
  // sideways, the names staying in sight, instead of cutting them off.
  if (ImGui::BeginTable("##params", 2,
                        ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_ScrollX |
                            ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingFixedFit)) {
    // Freezes the first column and the header row, so both stay put while the table scrolls.
    ImGui::TableSetupScrollFreeze(1, 1);
    ImGui::TableSetupColumn("parameter, set by");
    ImGui::TableSetupColumn("value");
    ImGui::TableHeadersRow();
    const float line = ImGui::GetTextLineHeight();
    for (const ParamRow& p : rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      int32_t c = -1, k = -1;
      // The last writer in evaluation order decides which track a click selects. engineTrackOf()
      // fills c and k, which select the clip and the track in it, and they are used further down
      // just when it succeeded. A parameter that no clip writes is not keyed.
      const bool keyed = !p.writers.empty() && engineTrackOf(p.writers.back().clip, p.name, c, k);
      const bool selected = keyed && std::find(selectedTracks_.begin(), selectedTracks_.end(),
                                               std::make_pair(c, k)) != selectedTracks_.end();
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // The rows share the label "##row", so the parameter's number on the ID stack is what tells
      // them apart. Without it a click could not be matched to its row.
      ImGui::PushID(p.param);
      // An empty selectable two lines high is laid down first to catch clicks across both columns.
      // The name and the line under it are then drawn over it by moving the cursor back to the
      // saved position.
      if (ImGui::Selectable("##row", selected || p.name == valueParam_, ImGuiSelectableFlags_SpanAllColumns,
                            ImVec2(0.0f, line * 2.0f + 1.0f))) {
        valueParam_ = p.name;
        if (keyed) {
          selectTrack(c, k, ImGui::GetIO().KeyCtrl);
          // The selected key is an index into the previous track, so it would point at an
          // unrelated key of the new one.
          selectedKey_ = -1;
          layoutPending_ = 3;
        }
      }
      ImGui::PopID();
      if (ImGui::IsItemHovered()) {
        // Every clip that wrote it, in evaluation order, with the keys
        // around the playhead.
        std::string tip = p.paramsFile + ":" + std::to_string(p.paramsLine) + ": initial";
        for (const ParamWriter& wr : p.writers) {
          char text[320];
          std::snprintf(text, sizeof text, "\n%s (%s) %s:%d, %s", wr.clip.c_str(),
                        wr.blendMode >= 0 && wr.blendMode <= 2 ? kBlendNames[wr.blendMode] : "?",
                        baseName(wr.file).c_str(), wr.trackLine, keysAroundText(wr).c_str());
          tip += text;
        }
        if (p.fromRig) tip += "\nthe camera rig computes it";
        if (!p.rangeWarning.empty()) tip += "\n" + p.rangeWarning;
        tip += keyed ? "\nclick: its track in the strip (Ctrl: add a row) and its value to type"
                     : "\nclick: its value to type";
        ImGui::SetTooltip("%s", tip.c_str());
      }
      ImGui::SetCursorScreenPos(at);
      ImGui::TextUnformatted(p.name.c_str());
      ImGui::SetCursorScreenPos(ImVec2(at.x + 12.0f, at.y + line + 1.0f));
      // The first case that fits wins. With the free camera on, the camera's slots are marked as
      // the show's even where a rig or a clip sets them, because the picture does not use those
      // values then. After that come the rig, the initial value and the last writer.
      if (freeCamera_.on && p.firstSlot >= SLOT_CAMERA_POSITION && p.firstSlot <= SLOT_CAMERA_FOV) {
        ImGui::TextDisabled("the show's (free camera on)");
      } else if (p.fromRig) {
        ImGui::TextDisabled("camera rig");
      } else if (p.writers.empty()) {
        ImGui::TextDisabled("initial %s:%d", baseName(p.paramsFile).c_str(), p.paramsLine);
      } else {
        const ParamWriter& wr = p.writers.back();
        ImGui::TextDisabled("%s %s:%d", wr.clip.c_str(), baseName(wr.file).c_str(), wr.trackLine);
      }
      ImGui::TableSetColumnIndex(1);
      std::string value;
      char number[32];
      // Up to four components are printed and "..." marks the rest: a matrix of 16 values shows
      // its first four.
      for (size_t i = 0; i < std::min<size_t>(p.value.size(), 4); ++i) {
        std::snprintf(number, sizeof number, i ? " %.4g" : "%.4g", static_cast<double>(p.value[i]));
        value += number;
      }
      if (p.value.size() > 4) value += " ...";
      if (!p.rangeWarning.empty())
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.25f, 1.0f), "%s", value.c_str());
      else
        ImGui::TextUnformatted(value.c_str());
    }
    ImGui::EndTable();
  }
  ImGui::End();
}

void Studio::drawValueEditor(const std::vector<ParamRow>& rows) {
  // The clicked parameter's value at the playhead, to type; the line under
  // it says where the value will be written before it is.
  const ParamRow* row = nullptr;
  // Searched by name, because the rows are rebuilt each frame and their positions change with the
  // filter. When nothing matches, the function returns before it draws a widget.
  for (const ParamRow& r : rows)
    if (r.name == valueParam_) row = &r;
  if (!row) return;
  // At most 16 components get a field. setParamValue() still receives the full vector, since the
  // commit starts from a copy of the row's values.
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(row->value.size()), 16);
  std::string target;
  bool open = false;
  if (row->fromRig) {
    target = "the camera rig computes it here: set the rig's parameters";
  } else if (row->writers.empty()) {
    target = "writes its initial value, " + baseName(row->paramsFile) + ":" + std::to_string(row->paramsLine);
    open = true;
  } else if (row->writers.size() == 1 && row->writers[0].blendMode == 0) {
    // One writer in "replace" mode means that the parameter's value is that track's value, so a
    // typed number can be stored as a key unchanged. With several writers, or one that adds or
    // multiplies, the number shown is a mix and the fields stay disabled.
    char at[160];
    std::snprintf(at, sizeof at, "writes a key at @%s in %s, %s:%d", formatSourceNumber(row->writers[0].localTime).c_str(),
                  row->writers[0].clip.c_str(), baseName(row->writers[0].file).c_str(), row->writers[0].trackLine);
    target = at;
    open = true;
  } else {
    target = "clips add to or multiply it here: edit their keys in the strip";
  }
  ImGui::TextUnformatted(row->name.c_str());
  // Holds whether a field was active in the last frame. While one was, the fields are not refilled
  // from the row, or typing would be overwritten. On the frame the field is left, this flag is
  // still true, so the typed number survives until the commit below reads it; the next frame loads
  // the row's value again.
  const bool editing = valueEditing_;
  valueEditing_ = false;
  if (!editing)
    for (int32_t j = 0; j < n; ++j) valueFields_[j] = row->value[static_cast<size_t>(j)];
  ImGui::BeginDisabled(!open);
  // Shares the width among up to four fields a line, with a floor of 40 pixels. Fields 4, 8 and 12
  // start new lines, because SameLine() is skipped when j is a multiple of 4.
  const float width = std::max(40.0f, (ImGui::GetContentRegionAvail().x - 4.0f * static_cast<float>(n)) / static_cast<float>(std::min(n, 4)));
  for (int32_t j = 0; j < n; ++j) {
    if (j % 4 != 0) ImGui::SameLine(0.0f, 4.0f);
    ImGui::PushID(1000 + j);
    ImGui::SetNextItemWidth(width);
    ImGui::InputFloat("##v", &valueFields_[j], 0.0f, 0.0f, "%g");
    valueEditing_ |= ImGui::IsItemActive();
    // Refers to the input field just above, so no other widget may come between them. It is true
    // once, when an edited field is left or Enter is pressed, which makes one edit out of a typed
    // number instead of one for each digit.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
      std::vector<float> values(row->value.begin(), row->value.end());
      values[static_cast<size_t>(j)] = valueFields_[j];
      setParamValue(row->name, values);
    }
    ImGui::PopID();
  }
  ImGui::EndDisabled();
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextDisabled("%s", target.c_str());
  ImGui::PopTextWrapPos();
}

// --- messages -------------------------------------------------------------------

void Studio::drawMessages(float x, float y, float w, float h) {
  window("Messages", x, y, w, h);
  ImGui::PushTextWrapPos(0.0f);
  // Held in a local because errors() is asked for a fresh list each frame.
  const std::vector<std::string> lines = errors();
  for (const std::string& l : lines) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", l.c_str());
  for (const std::string& l : notes_) ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", l.c_str());
  for (const std::string& l : rangeWarnings_) ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", l.c_str());
  if (!lastEdit_.message.empty()) {
    if (lastEdit_.ok)
      ImGui::TextUnformatted(lastEdit_.message.c_str());
    else
      ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "edit refused: %s", lastEdit_.message.c_str());
    for (const std::string& w : lastEdit_.warnings) ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", w.c_str());
  }
  if (!lastReload_.what.empty()) {
    if (lastReload_.shown)
      ImGui::TextDisabled("%s: reloaded in %.0f ms, %.0f ms from the save to its first frame%s",
                          lastReload_.what.c_str(), lastReload_.milliseconds, lastReload_.saveToFrameMs,
                          lastReload_.ok ? "" : " (failed)");
    else
      ImGui::TextDisabled("%s: reloaded in %.0f ms%s", lastReload_.what.c_str(), lastReload_.milliseconds,
                          lastReload_.ok ? "" : " (failed)");
  }
  // The export is shown while it runs and afterwards with its result. An exit code below zero with
  // nothing running draws nothing, zero reads as written, and a positive one brings the exporter's
  // last line as the reason.
  if (video_.running() || video_.exitCode() >= 0) {
    if (video_.running()) {
      // The total is zero until the exporter has reported it. The test avoids a division by zero,
      // and the bar carries "loading the show" in place of a percentage.
      const float f = video_.total() > 0 ? static_cast<float>(video_.done()) / static_cast<float>(video_.total()) : 0.0f;
      ImGui::ProgressBar(f, ImVec2(-1.0f, 0.0f), video_.total() > 0 ? nullptr : "loading the show");
      if (ImGui::Button("stop the video")) video_.stop();
    } else {
      ImGui::TextDisabled("video %s: %s", video_.output().c_str(),
                          video_.exitCode() == 0 ? "written" : ("failed: " + video_.lastLine()).c_str());
    }
  }
  ImGui::PopTextWrapPos();
  ImGui::End();
}

// --- strip ----------------------------------------------------------------------

void Studio::drawStrip(float x, float y, float w, float h) {
  window("##strip", x, y, w, h, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                    ImGuiWindowFlags_NoScrollWithMouse);
  Transport& t = *transport_;
  ImGuiIO& io = ImGui::GetIO();
  // Tool row: zoom, bookmarks, the range to render.
  if (ImGui::Button("-")) zoomStrip(2.0f, t.beat());
  ImGui::SameLine();
  if (ImGui::Button("+")) zoomStrip(0.5f, t.beat());
  ImGui::SameLine();
  if (ImGui::Button("all")) zoomStrip(1e6f, 0.0f);
  ImGui::SameLine();
  if (ImGui::Button("bookmark (B)")) toggleBookmark(t.beat());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140.0f);
  // The fields edit a copy. An end before the start is accepted here and is what disables the
  // render button below and hides the range's line in the ruler.
  float range[2] = {rangeFirst_, rangeLast_};
  if (ImGui::InputFloat2("range", range, "%.1f")) rangeFirst_ = range[0], rangeLast_ = range[1];
  ImGui::SameLine();
  if (ImGui::Button("from loop") && t.loopLength() > 0) rangeFirst_ = t.loopStart(), rangeLast_ = t.loopEnd();
  ImGui::SameLine();
  ImGui::BeginDisabled(video_.running() || options_.videoExporter.empty() || !(rangeLast_ > rangeFirst_));
  if (ImGui::Button("render this range to video")) {
    char name[64];
    // Pads each number to six characters so that the files sort by beat: a range from 8 to 40.5
    // gives "studio_008.00_040.50.mp4".
    std::snprintf(name, sizeof name, "studio_%06.2f_%06.2f.mp4", static_cast<double>(rangeFirst_),
                  static_cast<double>(rangeLast_));
    renderRangeToVideo(rangeFirst_, rangeLast_, options_.outputDir + "/" + name);
  }
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("video_export in the background: the build's show (not unsaved studio state), %dx%d, 30 fps",
                      options_.width, options_.height);

  // The easing of the first selected track: its clip's interpolation kind
  // (every track of the clip eases so).
  {
    EngineContext& context = EngineContext::instance();
    // selectedTracks_ holds indices rather than pointers, and the clips behind them can change, so
    // each use checks the bounds against the current list first.
    if (!selectedTracks_.empty() && selectedTracks_.front().first >= 0 &&
        selectedTracks_.front().first < context.clips.count) {
      const int32_t c = selectedTracks_.front().first;
      const int32_t kind = std::clamp(context.clips.items[c]->interpolation, 0, 4);
      ImGui::SameLine();
      ImGui::SetNextItemWidth(110.0f);
      if (ImGui::BeginCombo("easing", kInterpolationNames[kind])) {
        for (int32_t k = 0; k < 5; ++k)
          if (ImGui::Selectable(kInterpolationNames[k], k == kind) && k != kind) {
            setClipKind(c, k);
            layoutPending_ = 3;
          }
        ImGui::EndCombo();
      }
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("how every track of the clip eases between its keys");
    }
  }

  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float left = origin.x + 4.0f, width = w - 16.0f;
  // xOfBeat() and beatOfX() work from these fields. Setting them before any drawing keeps markers,
  // blocks and mouse positions on one scale within the frame.
  strip_.x = left;
  strip_.y = origin.y;
  strip_.width = width;
  strip_.firstBeat = viewFirst_;
  strip_.lastBeat = viewLast_;
  // Both zero means that no curve is drawn; the curve's block overwrites them when there is one.
  strip_.curveTop = strip_.curveBottom = 0.0f;
  // The lanes are stacked from the ruler down. With the ruler at 0 the waveform starts at 18,
  // scenes at 44 and clips at 62; 4 clip lanes put the tracks at 102, 2 tracks put the curve at
  // 142, and the strip ends at 242.
  const float rulerY = origin.y, waveY = rulerY + 18.0f, sceneY = waveY + 26.0f, clipY = sceneY + 18.0f;
  const int32_t lanes = std::min(strip_.clipLanes, 8);
  const float tracksY = clipY + 9.0f * static_cast<float>(lanes) + 4.0f;
  const float curveY = tracksY + 20.0f * static_cast<float>(selectedTracks_.size());
  const float bottom = std::max(curveY + (selectedTracks_.empty() ? 0.0f : 100.0f), tracksY);
  // Pixels per beat. The view must span more than zero beats.
  const float beatPx = width / (viewLast_ - viewFirst_);
  list->AddRectFilled(ImVec2(left, rulerY), ImVec2(left + width, bottom), rgba(30, 30, 34));
  // Clips the drawing from here to the playhead to the strip. The matching pop comes after the
  // playhead, so a return in between would leave the clip stack unbalanced.
  list->PushClipRect(ImVec2(left, rulerY), ImVec2(left + width, bottom), true);

  // Beat grid: bars always, beats where they are 4 px apart; bar numbers
  // where they fit.
  const int32_t labelEvery = beatPx * 4.0f >= 28.0f ? 1 : (beatPx * 16.0f >= 28.0f ? 4 : 16);
  for (int32_t b = static_cast<int32_t>(std::floor(viewFirst_)); b <= static_cast<int32_t>(std::ceil(viewLast_)); ++b) {
    const bool bar = b % 4 == 0;
    if (!bar && beatPx < 4.0f) continue;
    const float bx = strip_.xOfBeat(static_cast<float>(b));
    list->AddLine(ImVec2(bx, rulerY + (bar ? 2.0f : 11.0f)), ImVec2(bx, bottom), bar ? rgba(80, 80, 90) : rgba(50, 50, 56));
    if (bar && (b / 4) % labelEvery == 0)
      list->AddText(ImVec2(bx + 2.0f, rulerY), rgba(150, 150, 160), std::to_string(b / 4 + 1).c_str());
  }
  // The music's envelope.
  if (!waveMax_.empty()) {
    const float mid = waveY + 12.0f;
    for (float px = 0.0f; px < width; px += 1.0f) {
      const float b0 = strip_.beatOfX(left + px), b1 = strip_.beatOfX(left + px + 1.0f);
      // The envelope has 8 entries per beat, so beat 2.5 is entry 20. A pixel column takes the
      // extremes of the entries from its left edge to its right one, both included, so peaks
      // survive when zoomed out. Beats before zero are held at entry 0, because a negative float
      // cannot be cast to size_t.
      size_t i0 = static_cast<size_t>(std::max(0.0f, b0 * 8.0f)), i1 = static_cast<size_t>(std::max(0.0f, b1 * 8.0f));
      float lo = 0.0f, hi = 0.0f;
      // waveMax_ sets the bound for both arrays, so waveMin_ must be at least as long. lo and hi
      // start at 0, which makes each column touch the middle line.
      for (size_t i = i0; i <= i1 && i < waveMax_.size(); ++i) lo = std::min(lo, waveMin_[i]), hi = std::max(hi, waveMax_[i]);
      list->AddLine(ImVec2(left + px, mid - hi * 11.0f), ImVec2(left + px, mid - lo * 11.0f + 1.0f), rgba(70, 130, 110));
    }
  }
  // Scenes and clips, with tooltips.
  std::string tooltip;
  const ImVec2 mouse = io.MousePos;
  // Draws one scene or clip and, when the pointer is over it, takes over the tooltip. Blocks
  // outside the view are skipped. The right edge is drawn a pixel short so that neighbours stay
  // apart, yet a very short block keeps one pixel of width.
  auto block = [&](const StripBlock& b, float by, float bh, ImU32 fill, ImU32 text, const std::string& tip) {
    const float x0 = strip_.xOfBeat(b.start), x1 = strip_.xOfBeat(b.end);
    if (x1 < left || x0 > left + width) return;
    list->AddRectFilled(ImVec2(x0, by), ImVec2(std::max(x1 - 1.0f, x0 + 1.0f), by + bh), fill);
    // A block that starts left of the view keeps its label in sight.
    if (bh >= 12.0f) clippedText(list, std::max(x0, left), by + 1.0f, x1 - 1.0f, text, b.label);
    if (mouse.x >= x0 && mouse.x < x1 && mouse.y >= by && mouse.y < by + bh) tooltip = tip;
  };
  char tip[256];
  for (size_t i = 0; i < sceneBlocks_.size(); ++i) {
    const StripBlock& b = sceneBlocks_[i];
    std::snprintf(tip, sizeof tip, "scene %s\nbeats %g to %g", b.label.c_str(), static_cast<double>(b.start),
                  static_cast<double>(b.end));
    block(b, sceneY, 16.0f, i % 2 ? rgba(70, 100, 150) : rgba(56, 82, 128), rgba(230, 230, 235), tip);
  }
  for (size_t i = 0; i < clipBlocks_.size(); ++i) {
    const StripBlock& b = clipBlocks_[i];
    // Clips in lanes beyond the eighth are not drawn, in step with the height that drawWindow()
    // reserves.
    if (b.lane >= lanes) continue;
    const size_t c = i < project_.clips.size() ? i : 0;
    std::snprintf(tip, sizeof tip, "clip %s\nbeats %g to %g\n%s:%d", b.label.c_str(), static_cast<double>(b.start),
                  static_cast<double>(b.end), project_.clips.empty() ? "" : project_.clips[c].file.c_str(),
                  project_.clips.empty() ? 0 : project_.clips[c].line);
    // Clip bars are 8 pixels high at a spacing of 9, too low for the label, so the text colour of
    // 0 is not used; the name is in the tooltip.
    block(b, clipY + 9.0f * static_cast<float>(b.lane), 8.0f, i % 2 ? rgba(92, 92, 104) : rgba(76, 76, 88), 0, tip);
  }
  // One row per selected track: its key markers over the clip's range.
  EngineContext& context = EngineContext::instance();
  float rowY = tracksY;
  for (const auto& [c, k] : selectedTracks_) {
    if (c < 0 || c >= context.clips.count || k < 0 || k >= context.clips.items[c]->tracks.count) continue;
    const Clip& clip = *context.clips.items[c];
    const ParamTrack& track = clip.tracks.items[k];
    list->AddRectFilled(ImVec2(strip_.xOfBeat(clip.start), rowY + 1.0f), ImVec2(strip_.xOfBeat(clip.end), rowY + 19.0f),
                        rgba(44, 52, 60));
    const size_t p = static_cast<size_t>(track.param);
    const std::string name = p < project_.params.size() ? project_.params[p].name : std::to_string(track.param);
    for (int32_t i = 0; i < track.keys.count; ++i) {
      // Key times count from the clip's start: a key at 3 in a clip that starts on beat 16 stands
      // at beat 19.
      const float kx = strip_.xOfBeat(clip.start + track.keys.items[i].time), ky = rowY + 10.0f;
      list->AddQuadFilled(ImVec2(kx, ky - 5.0f), ImVec2(kx + 5.0f, ky), ImVec2(kx, ky + 5.0f), ImVec2(kx - 5.0f, ky),
                          rgba(240, 200, 90));
      if (std::fabs(mouse.x - kx) < 5.0f && std::fabs(mouse.y - ky) < 6.0f) {
        std::snprintf(tip, sizeof tip, "%s key %d at @%g (beat %g): %g", name.c_str(), i,
                      static_cast<double>(track.keys.items[i].time),
                      static_cast<double>(clip.start + track.keys.items[i].time),
                      static_cast<double>(track.keys.items[i].values.count ? track.keys.items[i].values.items[0] : 0.0f));
        tooltip = tip;
      }
    }
    const int32_t kind = std::clamp(clip.interpolation, 0, 4);
    clippedText(list, std::max(left, strip_.xOfBeat(clip.start)), rowY + 2.0f, left + width, rgba(200, 200, 210),
                name + " (" + kInterpolationNames[kind] + ", " +
                    (clip.blendMode >= 0 && clip.blendMode <= 2 ? kBlendNames[clip.blendMode] : "no effect") + ")");
    rowY += 20.0f;
  }
  // The curve of the first selected track, every component, with the
  // clip's interpolation, over the clip's range. Its keys drag in time
  // (snapped to 1/16 beat; Shift: free) and value, written on release; a
  // right click deletes a key, a double click inserts one on the curve.
  bool curveTaken = false;
  if (!selectedTracks_.empty()) {
    const auto [c, k] = selectedTracks_.front();
    if (c >= 0 && c < context.clips.count && k >= 0 && k < context.clips.items[c]->tracks.count) {
      const Clip& clip = *context.clips.items[c];
      const ParamTrack& track = clip.tracks.items[k];
      // The sample buffer below holds 16 floats, which is the limit for the components handled
      // here.
      const int32_t n = std::min(context.params.descriptors.items[track.param].componentCount, 16);
      const float x0 = std::max(left, strip_.xOfBeat(clip.start)), x1 = std::min(left + width, strip_.xOfBeat(clip.end));
      std::vector<float> samples;
      float lo = 1e30f, hi = -1e30f;
      float out[16];
      // One sample for each 2 pixels: a clip 400 pixels wide in view gets 200 steps and 201
      // samples. The minimum of 2 keeps the divisions below valid for a narrow or hidden clip.
      const int32_t steps = std::max(2, static_cast<int32_t>(x1 - x0) / 2);
      for (int32_t s = 0; s <= steps && x1 > x0; ++s) {
        const float beat = strip_.beatOfX(x0 + (x1 - x0) * static_cast<float>(s) / static_cast<float>(steps));
        // The track is evaluated at a time relative to the clip. Samples are stored step by step,
        // n values each, so component j of step s is at s * n + j, the index the line drawing
        // uses.
        evaluateTrack(context.params, track, beat - clip.start, clip.interpolation, out);
        for (int32_t j = 0; j < n; ++j) {
          samples.push_back(out[j]);
          lo = std::min(lo, out[j]), hi = std::max(hi, out[j]);
        }
      }
      // The keys join the range as well, since one can fall between two samples or outside the
      // visible part of the clip, and it should still fit the scale.
      for (int32_t i = 0; i < track.keys.count; ++i)
        for (int32_t j = 0; j < std::min(n, track.keys.items[i].values.count); ++j)
          lo = std::min(lo, track.keys.items[i].values.items[j]), hi = std::max(hi, track.keys.items[i].values.items[j]);
      if (drag_.active) {
        // The scale holds while a key is dragged.
        lo = dragLo_, hi = dragHi_;
      } else {
        // A flat curve would give a zero range and a division by zero in yOf(). A constant 2
        // becomes 1.5 to 2.5, and the margin widens that to 1.42 to 2.58.
        if (hi - lo < 1e-6f) lo -= 0.5f, hi += 0.5f;
        const float margin = (hi - lo) * 0.08f;
        lo -= margin, hi += margin;
      }
      const float cy0 = curveY + 4.0f, cy1 = curveY + 96.0f;
      strip_.curveTop = cy0, strip_.curveBottom = cy1;
      // yOf() and valueOf() are inverses: lo sits on the lane's lower edge and hi on its upper
      // one. Both need hi above lo, and both use the frozen scale during a drag.
      auto yOf = [&](float v) { return cy1 - (v - lo) / (hi - lo) * (cy1 - cy0); };
      auto valueOf = [&](float py) { return lo + (cy1 - py) / (cy1 - cy0) * (hi - lo); };
      list->AddRectFilled(ImVec2(x0, cy0), ImVec2(x1, cy1), rgba(24, 28, 34));
      const ImU32 colours[4] = {rgba(240, 110, 100), rgba(110, 220, 120), rgba(110, 160, 250), rgba(220, 220, 220)};
      for (int32_t j = 0; j < n; ++j) {
        for (int32_t s = 0; s < steps && x1 > x0; ++s) {
          const float ax = x0 + (x1 - x0) * static_cast<float>(s) / static_cast<float>(steps);
          const float bx = x0 + (x1 - x0) * static_cast<float>(s + 1) / static_cast<float>(steps);
          list->AddLine(ImVec2(ax, yOf(samples[static_cast<size_t>(s * n + j)])),
                        ImVec2(bx, yOf(samples[static_cast<size_t>((s + 1) * n + j)])), colours[j % 4], 1.5f);
        }
      }
      // Keys: find the one under the pointer first.
      int32_t hoverKey = -1, hoverComponent = 0;
      for (int32_t i = 0; i < track.keys.count; ++i) {
        const TrackKey& key = track.keys.items[i];
        for (int32_t j = 0; j < std::min(n, key.values.count); ++j) {
          const ImVec2 at(strip_.xOfBeat(clip.start + key.time), yOf(key.values.items[j]));
          // Keys drawn later lie on top, and a later match replaces an earlier one, so the pointer
          // takes the key that is seen.
          if (std::fabs(mouse.x - at.x) < 6.0f && std::fabs(mouse.y - at.y) < 6.0f) hoverKey = i, hoverComponent = j;
        }
      }
      // Keys on the clip's ends sit on the lane's edges: the lane takes the
      // pointer a key's radius beyond them.
      ImGui::SetCursorScreenPos(ImVec2(x0 - 6.0f, cy0 - 2.0f));
      ImGui::InvisibleButton("##curve", ImVec2(std::max(x1 - x0, 1.0f) + 12.0f, cy1 - cy0 + 6.0f),
                             ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
      // Remembered now, because the item queries refer to the last widget and the scrub button
      // becomes that further down.
      curveTaken = ImGui::IsItemHovered() || ImGui::IsItemActive();
      // The button also answers to the right mouse button, so the left one is tested before a drag
      // starts. The key is copied into drag_ and the current scale saved; the track itself stays
      // untouched until release.
      if (ImGui::IsItemActivated() && hoverKey >= 0 && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const TrackKey& key = track.keys.items[hoverKey];
        drag_.active = true;
        drag_.key = hoverKey;
        drag_.component = hoverComponent;
        drag_.time = key.time;
        drag_.values.assign(key.values.items, key.values.items + key.values.count);
        dragLo_ = lo, dragHi_ = hi;
        selectedKey_ = hoverKey;
        dragMoved_ = false;
      } else if (ImGui::IsItemActivated() && hoverKey < 0) {
        selectedKey_ = -1;
      }
      if (drag_.active && ImGui::IsItemActive()) {
        float time = strip_.beatOfX(mouse.x) - clip.start;
        // Rounds to sixteenths of a beat: 3.30 x 16 = 52.8 goes to 53, which is 3.3125.
        if (!io.KeyShift) time = std::round(time * 16.0f) / 16.0f;
        // Values to the curve's resolution: a few hundred steps over its
        // scale, so the source gets short numbers.
        const float step = std::pow(10.0f, std::floor(std::log10((hi - lo) / 300.0f)));
        const float value = std::round(valueOf(mouse.y) / step) * step;
        // The pointer has to travel more than 3 pixels (the distance is squared) before the press
        // counts as a drag. A plain click therefore selects the key without snapping it or writing
        // an edit.
        if (std::fabs(io.MouseDragMaxDistanceSqr[0]) > 9.0f) dragMoved_ = true;
        if (dragMoved_) {
          // A key cannot be dragged past either end of its clip.
          drag_.time = std::clamp(time, 0.0f, clip.end - clip.start);
          drag_.values[static_cast<size_t>(drag_.component)] = value;
        }
      }
      if (drag_.active && ImGui::IsItemDeactivated()) {
        drag_.active = false;
        if (dragMoved_) {
          // The other components go back as they were copied at the press; a drag changes the time
          // and one component.
          moveKey(c, k, drag_.key, drag_.time, drag_.values);
          layoutPending_ = 3;
        }
      }
      if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && hoverKey >= 0) {
        deleteKey(c, k, hoverKey);
        selectedKey_ = -1;
        layoutPending_ = 3;
      }
      // A double click on a key is left alone, so that a second key is not put on top of the
      // first.
      if (ImGui::IsItemHovered() && (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) || ui::doubleClicked()) &&
          hoverKey < 0) {
        float time = strip_.beatOfX(mouse.x) - clip.start;
        if (!io.KeyShift) time = std::round(time * 16.0f) / 16.0f;
        insertKey(c, k, time);
        layoutPending_ = 3;
      }
      keyLayout_.clear();
      for (int32_t i = 0; i < track.keys.count; ++i) {
        const TrackKey& key = track.keys.items[i];
        const bool dragged = drag_.active && i == drag_.key;
        // The dragged key is drawn where the pointer has put it, while the curve's line still
        // follows the track as stored until the release writes it.
        const float kt = dragged ? drag_.time : key.time;
        for (int32_t j = 0; j < std::min(n, key.values.count); ++j) {
          const float kv = dragged ? drag_.values[static_cast<size_t>(j)] : key.values.items[j];
          const ImVec2 at(strip_.xOfBeat(clip.start + kt), yOf(kv));
          list->AddCircleFilled(at, i == selectedKey_ ? 5.5f : 4.0f, colours[j % 4]);
          list->AddCircle(at, i == selectedKey_ ? 5.5f : 4.0f, i == selectedKey_ ? rgba(255, 255, 255) : rgba(20, 20, 20));
          if (j == 0) {
            char line[96];
            // The position on screen of the key's first component, collected for the line printed
            // once the layout has settled.
            std::snprintf(line, sizeof line, "key %d at %.0f %.0f", i + 1, static_cast<double>(at.x), static_cast<double>(at.y));
            keyLayout_.push_back(line);
          }
          if (i == hoverKey && j == hoverComponent) {
            std::snprintf(tip, sizeof tip, "key %d, component %d: @%g = %g\ndrag: move (Shift: off the 1/16 grid)\n"
                          "right click: delete", i + 1, j, static_cast<double>(key.time), static_cast<double>(key.values.items[j]));
            tooltip = tip;
          }
        }
      }
      if (drag_.active) {
        std::snprintf(tip, sizeof tip, "@%g = %g", static_cast<double>(drag_.time),
                      static_cast<double>(drag_.values[static_cast<size_t>(drag_.component)]));
        tooltip = tip;
      }
      // The hint gives way to a tooltip that a key has already set.
      if (tooltip.empty() && curveTaken) tooltip = "double click: a key on the curve here";
      char scale[64];
      std::snprintf(scale, sizeof scale, "%.3g .. %.3g  %s", static_cast<double>(lo), static_cast<double>(hi),
                    kInterpolationNames[std::clamp(clip.interpolation, 0, 4)]);
      list->AddText(ImVec2(x0 + 3.0f, cy0), rgba(170, 170, 180), scale);
    }
  }
  // Loop, bookmarks, playhead.
  if (t.loopLength() > 0)
    list->AddRectFilled(ImVec2(strip_.xOfBeat(t.loopStart()), rulerY), ImVec2(strip_.xOfBeat(t.loopEnd()), bottom),
                        rgba(240, 190, 50, 50));
  if (rangeLast_ > rangeFirst_)
    list->AddRectFilled(ImVec2(strip_.xOfBeat(rangeFirst_), rulerY + 14.0f), ImVec2(strip_.xOfBeat(rangeLast_), rulerY + 17.0f),
                        rgba(120, 200, 255));
  for (float b : bookmarks_) {
    const float bx = strip_.xOfBeat(b);
    list->AddTriangleFilled(ImVec2(bx - 5.0f, rulerY), ImVec2(bx + 5.0f, rulerY), ImVec2(bx, rulerY + 8.0f),
                            rgba(120, 200, 255));
    if (std::fabs(mouse.x - bx) < 6.0f && mouse.y >= rulerY && mouse.y < rulerY + 10.0f) {
      std::snprintf(tip, sizeof tip, "bookmark at beat %g (click to go there)", static_cast<double>(b));
      tooltip = tip;
    }
  }
  const float px = strip_.xOfBeat(t.beat());
  list->AddRectFilled(ImVec2(px - 1.0f, rulerY), ImVec2(px + 1.0f, bottom), rgba(255, 80, 64));
  list->PopClipRect();

  // Interaction: press and drag scrub; the wheel zooms around the pointer,
  // with Shift it scrolls.
  ImGui::SetCursorScreenPos(ImVec2(left, rulerY));
  // Covers the strip from the ruler down to the curve's top, so a press in the curve lane edits
  // keys and does not move the playhead.
  ImGui::InvisibleButton("##scrub", ImVec2(width, std::max(curveY - rulerY, 1.0f)));
  if (ImGui::IsItemActive()) {
    float to = strip_.beatOfX(mouse.x);
    // A press on a bookmark lands on it exactly.
    for (float b : bookmarks_)
      if (std::fabs(strip_.xOfBeat(b) - mouse.x) < 6.0f && mouse.y < rulerY + 10.0f) to = b;
    // Runs on each frame the button is held; the comparison avoids seeking again to the beat
    // already playing.
    if (to != t.beat()) t.seek(to);
  }
  if (ImGui::IsItemHovered()) {
    // The factor is 0.8 or 1.25 whatever the size of the turn, and the two cancel out. Scrolling
    // goes by a tenth of the visible span per notch: 6.4 beats when 64 are in view.
    if (io.MouseWheel != 0.0f) {
      if (io.KeyShift)
        scrollStrip(-io.MouseWheel * (viewLast_ - viewFirst_) * 0.1f);
      else
        zoomStrip(io.MouseWheel > 0.0f ? 0.8f : 1.25f, strip_.beatOfX(mouse.x));
    }
    if (io.MouseWheelH != 0.0f) scrollStrip(-io.MouseWheelH * (viewLast_ - viewFirst_) * 0.1f);
  }
  // IsItemHovered() still speaks of the scrub button here; a widget added between the two would
  // change what it answers.
  if (!tooltip.empty() && (ImGui::IsItemHovered() || curveTaken)) ImGui::SetTooltip("%s", tooltip.c_str());
  // For scripts that drive the window: where the keys are, once the layout
  // has settled after a change (the strip's height follows its rows).
  const bool printLayout = layoutPending_ > 0 && --layoutPending_ == 0 && !keyLayout_.empty();
  if (printLayout) {
    std::string line = "luminal-studio: curve";
    for (const std::string& k : keyLayout_) line += ", " + k;
    std::printf("%s\n", line.c_str());
  }
  drawKeyPanel(printLayout);
  ImGui::End();
}

// Edits the selected key of the first selected track by number, in a row at the strip's foot. The
// indices are checked afresh, because an edit or a reload can leave selectedKey_ beyond the end of
// the track, and then the panel is not drawn.
void Studio::drawKeyPanel(bool printLayout) {
  // The selected key: its time and values typed (written when the field is
  // left or Enter is pressed), and its deletion.
  if (selectedTracks_.empty() || selectedKey_ < 0) return;
  EngineContext& context = EngineContext::instance();
  const auto [c, k] = selectedTracks_.front();
  if (c < 0 || c >= context.clips.count || k < 0 || k >= context.clips.items[c]->tracks.count) return;
  const ParamTrack& track = context.clips.items[c]->tracks.items[k];
  if (selectedKey_ >= track.keys.count) return;
  const TrackKey& key = track.keys.items[selectedKey_];
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetWindowPos().x + 8.0f, ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - 30.0f));
  ImGui::Text("key %d  @", selectedKey_ + 1);
  ImGui::SameLine();
  float& time = keyTime_;
  float* values = keyValues_;
  ImGui::SetNextItemWidth(70.0f);
  // The fields follow the key while no widget is active. They stop as soon as one is, so a number
  // being typed is not overwritten by the stored one; the members behind them keep it from frame
  // to frame.
  if (!ImGui::IsAnyItemActive()) {
    time = key.time;
    for (int32_t j = 0; j < std::min(key.values.count, 16); ++j) values[j] = key.values.items[j];
  }
  ImGui::InputFloat("##keytime", &time, 0.0f, 0.0f, "%g");
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    // Passes the stored values along unchanged, since moveKey() takes both time and values.
    std::vector<float> v(key.values.items, key.values.items + key.values.count);
    moveKey(c, k, selectedKey_, time, v);
    layoutPending_ = 3;
  }
  for (int32_t j = 0; j < std::min(key.values.count, 16); ++j) {
    ImGui::SameLine();
    ImGui::PushID(j);
    ImGui::SetNextItemWidth(80.0f);
    // Printed once with the layout line, for the first value field: a point 30 pixels in and 8
    // down from its corner, where a script can click.
    if (j == 0 && printLayout) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      std::printf("luminal-studio: key value field at %.0f %.0f\n", static_cast<double>(at.x + 30.0f),
                  static_cast<double>(at.y + 8.0f));
    }
    ImGui::InputFloat("##value", &values[j], 0.0f, 0.0f, "%g");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
      setKeyValue(c, k, selectedKey_, j, values[j]);
      layoutPending_ = 3;
    }
    ImGui::PopID();
  }
  // The tangent choice is offered for Hermite clips alone. The combo's index is the key's flags
  // value, held to 0..3 to stay inside the table.
  if (context.clips.items[c]->interpolation == InterpolationHermite) {
    // The key's tangent: how the curve passes through it.
    static const char* const kTangents[] = {"corner", "along next", "along previous", "smooth"};
    const int32_t flags = std::clamp<int32_t>(key.flags, 0, 3);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::BeginCombo("##tangents", kTangents[flags])) {
      for (int32_t f = 0; f < 4; ++f)
        if (ImGui::Selectable(kTangents[f], f == flags) && f != flags) {
          setKeyTangents(c, k, selectedKey_, f);
          layoutPending_ = 3;
        }
      ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("the key's tangent: a corner, the slope of the segment after it or before it, or smooth");
  }
  ImGui::SameLine();
  if (ImGui::Button("delete key")) {
    deleteKey(c, k, selectedKey_);
    selectedKey_ = -1;
  }
}
