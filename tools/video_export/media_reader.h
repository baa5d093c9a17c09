// Reading an exported file back with FFmpeg's libraries: the video frames'
// times (display order) and chosen frames as RGBA pictures, the whole audio
// stream as interleaved floats, and the raw video packets (for joining
// chunks without re-encoding).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devkit/frame_capture.h"

struct AVCodecParameters;
struct AVPacket;

struct VideoTrack {
  int width = 0;
  int height = 0;
  int timeBaseNum = 1;
  int timeBaseDen = 1;
  double frameRate = 0.0;            // the stream's average rate
  std::vector<int64_t> pts;          // of every decoded frame, display order
  double endSeconds = 0.0;           // last frame's time plus its duration
  std::map<int64_t, Picture> pictures;  // the frames asked for, by index
  int colorSpace = 0, colorPrimaries = 0, colorTransfer = 0, colorRange = 0;  // FFmpeg's tag numbers
  std::string codec;
};

// Decodes the first video stream; `pictureFrames` are frame indices whose
// pictures are kept (converted with the stream's colour tags).
bool readVideoTrack(const std::string& path, const std::vector<int64_t>& pictureFrames, VideoTrack& out,
                    std::string& error);

struct AudioTrack {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  double startSeconds = 0.0;   // time of the first sample heard
  std::string codec;
  int64_t bitRate = 0;
};
bool readAudioTrack(const std::string& path, AudioTrack& out, std::string& error);

// The first video stream's packets in file order, with the stream's codec
// parameters and time base; `onPacket` returns false to stop with an error.
class PacketSource {
 public:
  PacketSource() = default;
  PacketSource(const PacketSource&) = delete;
  PacketSource& operator=(const PacketSource&) = delete;
  ~PacketSource();
  bool open(const std::string& path, std::string& error);
  const AVCodecParameters* parameters() const;
  int timeBaseNum() const;
  int timeBaseDen() const;
  // Next packet of the video stream (owned by the source until the next
  // call), or null at the end or on an error (then `error` is set).
  AVPacket* next(std::string& error);

 private:
  struct AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
};
