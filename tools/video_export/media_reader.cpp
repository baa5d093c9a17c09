// Demuxing and decoding an exported file.
#include "tools/video_export/media_reader.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "tools/video_export/av_error.h"

namespace {
// A demuxer and a decoder for the best stream of one kind.
struct Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  // Both calls accept null, so this also cleans up after an open that failed halfway. The stream
  // belongs to the demuxer and is not freed by itself.
  ~Decoding() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  // Stops at the first failure with the reason in error and leaves what was opened so far to the
  // destructor. run may be called only after this has returned true.
  bool open(const std::string& path, AVMediaType kind, std::string& error) {
    int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
      error = "cannot open " + path + ": " + describeAvError(code);
      return false;
    }
    if ((code = avformat_find_stream_info(format, nullptr)) < 0) {
      error = "cannot read " + path + ": " + describeAvError(code);
      return false;
    }
    const AVCodec* decoder = nullptr;
    // The library picks the stream and names its decoder in one call. A stream that has no decoder
    // is reported just like a missing one.
    int index = av_find_best_stream(format, kind, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) {
      error = std::string("no ") + av_get_media_type_string(kind) + " stream in " + path;
      return false;
    }
    stream = format->streams[index];
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    // Tells the decoder in which unit the packets' timestamps count; it has to be set before the
    // decoder is opened.
    codec->pkt_timebase = stream->time_base;
    if ((code = avcodec_open2(codec, decoder, nullptr)) < 0) {
      error = "cannot decode " + path + ": " + describeAvError(code);
      return false;
    }
    return true;
  }
  // Feeds every packet of the stream, then the flush; `onFrame` sees each
  // decoded frame.
  bool run(const std::function<bool(AVFrame*)>& onFrame, std::string& error) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = true;
    // Takes out the frames that are ready after one packet, which may be none or several. EAGAIN
    // means the decoder wants more input and EOF that the flush is done, so both are normal ends.
    // A false from onFrame stops the decoding at once.
    auto receive = [&]() {
      int code = 0;
      while ((code = avcodec_receive_frame(codec, frame)) >= 0) {
        if (!onFrame(frame)) return false;
        av_frame_unref(frame);
      }
      if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
        error = "decoding failed: " + describeAvError(code);
        return false;
      }
      return true;
    };
    while (ok && av_read_frame(format, packet) >= 0) {
      // Packets of other streams, such as the sound while the pictures are read, are passed over
      // but still have to be released below.
      if (packet->stream_index == stream->index) {
        int code = avcodec_send_packet(codec, packet);
        if (code < 0) {
          error = "decoding failed: " + describeAvError(code);
          ok = false;
        } else {
          ok = receive();
        }
      }
      av_packet_unref(packet);
    }
    if (ok) {
      // The null packet starts the flush: the decoder now gives out the frames it held back for
      // reordering. Without it the last pictures would be missing from the result.
      avcodec_send_packet(codec, nullptr);
      ok = receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return ok;
  }
};

// Changes the pixel format at the same size. The result is tightly packed with 4 bytes per pixel,
// so a row of 1920 pixels takes 7680 bytes.
Picture toRgba(AVFrame* frame) {
  Picture picture;
  picture.width = frame->width;
  picture.height = frame->height;
  picture.rgba.resize(static_cast<size_t>(frame->width) * frame->height * 4);
  SwsContext* scaler =
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                     frame->height, AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT |
                     SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  // RGB frames need no colour matrix. For YUV the matrix and range follow the frame's tags, with
  // BT.709 where the matrix is untagged, and the result is full range. Left to its defaults
  // swscale would use the BT.601 matrix and shift the colours of BT.709 video.
  if (frame->colorspace != AVCOL_SPC_RGB) {
    int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_ITU709 : frame->colorspace;
    const int* coefficients = sws_getCoefficients(space);
    sws_setColorspaceDetails(scaler, coefficients, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, coefficients, 1,
                             0, 1 << 16, 1 << 16);
  }
  uint8_t* planes[1] = {picture.rgba.data()};
  int lines[1] = {frame->width * 4};
  sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, lines);
  sws_freeContext(scaler);
  return picture;
}
}  // namespace

bool readVideoTrack(const std::string& path, const std::vector<int64_t>& pictureFrames, VideoTrack& out,
                    std::string& error) {
  Decoding d;
  if (!d.open(path, AVMEDIA_TYPE_VIDEO, error)) return false;
  d.codec->thread_count = 1;
  // Cleared only after the file has opened, so a failed open leaves the caller's track as it was.
  out = VideoTrack{};
  out.width = d.codec->width;
  out.height = d.codec->height;
  out.timeBaseNum = d.stream->time_base.num;
  out.timeBaseDen = d.stream->time_base.den;
  out.frameRate = av_q2d(d.stream->avg_frame_rate);
  out.codec = avcodec_get_name(d.codec->codec_id);
  out.colorSpace = d.stream->codecpar->color_space;
  out.colorPrimaries = d.stream->codecpar->color_primaries;
  out.colorTransfer = d.stream->codecpar->color_trc;
  out.colorRange = d.stream->codecpar->color_range;
  const double timeBase = av_q2d(d.stream->time_base);
  bool ok = d.run(
      [&](AVFrame* frame) {
        // The size before the push is this frame's index, counted from 0 in the order the decoder
        // gives frames out. pictureFrames and the keys of pictures use the same count.
        int64_t index = static_cast<int64_t>(out.pts.size());
        int64_t pts = frame->best_effort_timestamp;
        out.pts.push_back(pts);
        int64_t duration = frame->pkt_duration > 0 ? frame->pkt_duration : 0;
        // Without a duration of its own a frame lasts one step of the average rate, in time base
        // units: at 60 fps and a time base of 1/15360 that is 256.
        if (duration == 0 && out.frameRate > 0.0) duration = std::llround(1.0 / out.frameRate / timeBase);
        out.endSeconds = std::max(out.endSeconds, static_cast<double>(pts + duration) * timeBase);
        // Only the frames asked for are converted, which spares time and memory. An index past the
        // last frame simply has no entry in pictures.
        if (std::find(pictureFrames.begin(), pictureFrames.end(), index) != pictureFrames.end()) {
          out.pictures[index] = toRgba(frame);
        }
        return true;
      },
      error);
  return ok;
}

bool readAudioTrack(const std::string& path, AudioTrack& out, std::string& error) {
  Decoding d;
  if (!d.open(path, AVMEDIA_TYPE_AUDIO, error)) return false;
  out = AudioTrack{};
  out.sampleRate = d.codec->sample_rate;
  out.channels = d.codec->ch_layout.nb_channels;
  out.codec = avcodec_get_name(d.codec->codec_id);
  out.bitRate = d.stream->codecpar->bit_rate;
  SwrContext* converter = nullptr;
  // Rate and channel layout are the same on both sides, so just the sample format changes to
  // interleaved float. That is why room for nb_samples is enough for the output of each frame
  // below.
  swr_alloc_set_opts2(&converter, &d.codec->ch_layout, AV_SAMPLE_FMT_FLT, out.sampleRate, &d.codec->ch_layout,
                      d.codec->sample_fmt, out.sampleRate, 0, nullptr);
  if (!converter || swr_init(converter) < 0) {
    swr_free(&converter);
    error = "no sample conversion";
    return false;
  }
  bool first = true;
  bool ok = d.run(
      [&](AVFrame* frame) {
        // The first frame's time becomes the start of the track, or 0 if it carries no timestamp.
        if (first) {
          out.startSeconds = frame->best_effort_timestamp == AV_NOPTS_VALUE
                                 ? 0.0
                                 : static_cast<double>(frame->best_effort_timestamp) * av_q2d(d.stream->time_base);
          first = false;
        }
        // Grows the vector by a whole frame and then cuts it back to what the converter delivered:
        // 1024 stereo samples need 2048 floats. The target pointer is taken after the resize,
        // because growing may move the data.
        size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(frame->nb_samples) * out.channels);
        uint8_t* target[1] = {reinterpret_cast<uint8_t*>(out.samples.data() + at)};
        int got = swr_convert(converter, target, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
        out.samples.resize(at + static_cast<size_t>(std::max(got, 0)) * out.channels);
        return got >= 0;
      },
      error);
  swr_free(&converter);
  return ok;
}

PacketSource::~PacketSource() {
  av_packet_free(&packet_);
  avformat_close_input(&format_);
}

// Has to succeed before the other methods are used: they index the streams with stream_, which is
// -1 until a stream was found, and next needs the packet allocated here at the end.
bool PacketSource::open(const std::string& path, std::string& error) {
  int code = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (code < 0 || (code = avformat_find_stream_info(format_, nullptr)) < 0) {
    error = "cannot open " + path + ": " + describeAvError(code);
    return false;
  }
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ < 0) {
    error = "no video stream in " + path;
    return false;
  }
  packet_ = av_packet_alloc();
  return true;
}

const AVCodecParameters* PacketSource::parameters() const { return format_->streams[stream_]->codecpar; }
int PacketSource::timeBaseNum() const { return format_->streams[stream_]->time_base.num; }
int PacketSource::timeBaseDen() const { return format_->streams[stream_]->time_base.den; }

// Releases the packet handed out before, then skips to the next one of the video stream. At the
// normal end error is left untouched, so a caller that tells the end from a failure has to pass in
// an empty string.
AVPacket* PacketSource::next(std::string& error) {
  av_packet_unref(packet_);
  int code = 0;
  while ((code = av_read_frame(format_, packet_)) >= 0) {
    if (packet_->stream_index == stream_) return packet_;
    av_packet_unref(packet_);
  }
  if (code != AVERROR_EOF) error = "cannot read a packet: " + describeAvError(code);
  return nullptr;
}
