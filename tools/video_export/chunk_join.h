// Joining the chunk files of a parallel export into one video stream
// without re-encoding: the packets are copied in order (each chunk starts on
// a keyframe and its times are already those of the whole export).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/video_export/export_plan.h"

class MediaWriter;

struct JoinedChunks {
  int64_t frames = 0;     // packets copied
  bool complete = false;  // every chunk held all its planned frames
};

// Adds the copied video stream to `writer` (not yet started) from the first
// chunk's codec parameters and calls `start` (which adds any other stream and
// starts the writer), then copies the chunks. A chunk with fewer frames
// than planned (a stopped export) is the last one joined. `afterPacket`
// sees the count of packets copied so far. False, with `error`, when the
// chunks do not fit together or a file cannot be read or written.
bool joinChunks(const std::vector<std::string>& paths, const std::vector<Chunk>& plan, int fps, MediaWriter& writer,
                const std::function<bool()>& start, const std::function<bool(int64_t)>& afterPacket,
                JoinedChunks& result, std::string& error);
