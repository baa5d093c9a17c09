// Writing a video file with FFmpeg's libraries: a muxer (MP4 with the index
// at the front, Matroska or NUT), a video stream that is either encoded here
// from the engine's sRGB RGBA pictures (H.264 through libx264, or lossless
// FFV1) or copied packet by packet from another file, and an AAC stream
// encoded from interleaved 16-bit samples. Single-threaded encoders, so the
// same pictures always give the same packets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVCodecParameters;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

enum class VideoCodec { H264, Ffv1 };

struct VideoSettings {
  int width = 0;
  int height = 0;
  int fps = 30;
  VideoCodec codec = VideoCodec::H264;
  int crf = 16;
  const char* preset = "slow";
};

struct AudioSettings {
  int sampleRate = 44100;
  int channels = 2;
  int64_t bitRate = 320000;
};

// The container a file name asks for: "matroska" for .mkv, "nut" for .nut,
// otherwise "mp4".
const char* containerForPath(const std::string& path);

class MediaWriter {
 public:
  MediaWriter() = default;
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;
  ~MediaWriter();

  // Each step returns false and sets error() when it fails.
  bool open(const std::string& path, const char* container);
  bool addEncodedVideo(const VideoSettings& settings);
  // A stream that takes packets of this codec as they are; their times are
  // in `timeBase`, one frame lasting 1 / fps.
  bool addCopiedVideo(const AVCodecParameters* parameters, int fps, int timeBaseNum, int timeBaseDen);
  bool addAudio(const AudioSettings& settings);
  bool start();

  // One picture (rows top-down, width x height x 4 bytes) as frame `frame`.
  bool writePicture(const uint8_t* rgba, int64_t frame);
  // A packet of the copied stream, times in the time base given above.
  bool writeVideoPacket(AVPacket* packet);
  // Appends sample frames to the audio stream.
  bool writeSound(const int16_t* interleaved, int64_t frames);
  // Flushes the encoders and writes the trailer; the file is complete. Until
  // then the bytes go to a partial file beside it, which finish() renames to
  // the path given and which is removed when the writer ends unfinished: a
  // failed export leaves no truncated video under the name asked for.
  bool finish();

  const std::string& error() const { return error_; }
  int64_t picturesWritten() const { return pictures_; }
  int64_t soundFramesWritten() const { return soundFrames_; }

 private:
  bool fail(const std::string& what, int code = 0);
  bool sendVideo(AVFrame* frame);
  bool sendAudio(AVFrame* frame);
  bool encodeAudioBlock(const int16_t* interleaved, int frames);
  bool drain(AVCodecContext* codec, AVStream* stream);

  std::string path_;
  std::string partial_;  // where the bytes go until finish()
  bool inPlace_ = false;  // the path is not a file (a device, a pipe): written as it is
  bool renamed_ = false;
  bool mp4_ = false;
  bool started_ = false;
  bool finished_ = false;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVStream* videoStream_ = nullptr;
  int copiedNum_ = 1, copiedDen_ = 1;
  AVFrame* picture_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* sound_ = nullptr;
  SwrContext* resampler_ = nullptr;
  std::vector<int16_t> pending_;  // samples waiting for a whole encoder frame
  int channels_ = 0;
  int64_t pictures_ = 0;
  int64_t soundFrames_ = 0;
  int64_t audioPts_ = 0;
  std::string error_;
};
