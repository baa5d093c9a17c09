// Copying the chunks' packets into the joined file.
#include "tools/video_export/chunk_join.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tools/video_export/media_reader.h"
#include "tools/video_export/media_writer.h"

namespace {
// Copies encoded packets chunk after chunk into one stream, moving their times to where the plan
// puts each chunk. joinChunks keeps the first chunk open in `first` for its parameters and time
// base, and opens it again in the loop to read its packets. sameStream checks every chunk against
// it, extradata included, because the joined stream carries a single set of decoder parameters.
bool sameStream(const AVCodecParameters* a, const AVCodecParameters* b) {
  return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height &&
         a->format == b->format && a->extradata_size == b->extradata_size &&
         (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, static_cast<size_t>(a->extradata_size)) == 0);
}
}  // namespace

bool joinChunks(const std::vector<std::string>& paths, const std::vector<Chunk>& plan, int fps, MediaWriter& writer,
                const std::function<bool()>& start, const std::function<bool(int64_t)>& afterPacket,
                JoinedChunks& result, std::string& error) {
  result = JoinedChunks{};
  if (paths.empty() || paths.size() != plan.size()) {
    error = "no chunks to join";
    return false;
  }
  PacketSource first;
  if (!first.open(paths[0], error)) return false;
  // `start` runs only if the stream was added, and either failure is reported through the writer's
  // message.
  if (!writer.addCopiedVideo(first.parameters(), fps, first.timeBaseNum(), first.timeBaseDen()) || !start()) {
    error = writer.error();
    return false;
  }
  const AVRational base{first.timeBaseNum(), first.timeBaseDen()};
  result.complete = true;
  for (size_t k = 0; k < paths.size() && result.complete; ++k) {
    PacketSource source;
    if (!source.open(paths[k], error)) return false;
    if (!sameStream(first.parameters(), source.parameters())) {
      error = paths[k] + " was encoded differently from the first chunk";
      return false;
    }
    const AVRational own{source.timeBaseNum(), source.timeBaseDen()};
    int64_t copied = 0;
    int64_t shift = 0;
    // A null packet means either the end of the chunk or a read failure; only `error`, tested
    // after the loop, tells them apart.
    while (AVPacket* packet = source.next(error)) {
      if (copied == 0) {
        // Every chunk starts with a keyframe, its first frame. A muxer may
        // have moved the chunk's times so that none is negative; they are
        // put back where the plan has them.
        if (!(packet->flags & AV_PKT_FLAG_KEY) || packet->pts == AV_NOPTS_VALUE) {
          error = paths[k] + " does not start with a keyframe";
          return false;
        }
        // Worked out once per chunk, so the spacing of its frames is kept. At 30 fps with a time
        // base of 1/15360, firstFrame 300 belongs at 153600; if the first pts is 1024, the shift
        // is 152576.
        shift = av_rescale_q(plan[k].firstFrame, AVRational{1, fps}, own) - packet->pts;
      }
      packet->pts += shift;
      // dts moves by the same amount to keep its distance from pts. The shift is in the chunk's
      // own ticks, so it has to come before the rescale.
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
      av_packet_rescale_ts(packet, own, base);
      if (!writer.writeVideoPacket(packet)) {
        error = writer.error();
        return false;
      }
      ++copied;
      ++result.frames;
      if (!afterPacket(result.frames)) {
        error = writer.error();
        return false;
      }
    }
    if (!error.empty()) return false;
    // A short chunk ends the loop, as going on would leave a gap in time. The join still returns
    // true, with `complete` false.
    if (copied < plan[k].endFrame - plan[k].firstFrame) result.complete = false;
  }
  return true;
}
