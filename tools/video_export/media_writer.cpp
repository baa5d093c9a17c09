// The muxer, the video and audio encoders and the picture and sample
// conversions of an exported file.
#include "tools/video_export/media_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "tools/video_export/av_error.h"

namespace {
// The length is tested first because size() - n would wrap around for a text shorter than the
// tail. The comparison is case-sensitive, so .MKV does not match .mkv.
bool endsWith(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}
}  // namespace

const char* containerForPath(const std::string& path) {
  if (endsWith(path, ".mkv")) return "matroska";
  if (endsWith(path, ".nut")) return "nut";
  return "mp4";
}

// Cleans up from whatever point was reached. A file that was started but not finished still gets
// its trailer, since that call also frees what the muxer set up with the header; it has to come
// before the contexts and the output are released.
MediaWriter::~MediaWriter() {
  if (format_ && started_ && !finished_) av_write_trailer(format_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  sws_freeContext(scaler_);
  swr_free(&resampler_);
  if (format_) {
    if (!(format_->oformat->flags & AVFMT_NOFILE)) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  // An export that did not reach the rename leaves no partial file behind. A target written in
  // place, such as /dev/null, must not be removed.
  if (!partial_.empty() && !renamed_ && !inPlace_) std::remove(partial_.c_str());
}

// Code 0 stands for a problem without an FFmpeg error to describe. The constant false lets callers
// report and leave in one statement.
bool MediaWriter::fail(const std::string& what, int code) {
  error_ = code ? what + ": " + describeAvError(code) : what;
  return false;
}

// First of a fixed order of calls: open, the video and audio to add, start, the writes, finish.
// This one settles the names and creates the muxer; the output is not opened until start.
bool MediaWriter::open(const std::string& path, const char* container) {
  path_ = path;
  // Something other than a file (/dev/null, a pipe) is written in place,
  // never replaced.
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  inPlace_ = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
  // The partial file lies in the same folder, so the rename at the end stays within one file
  // system. The process id keeps two exports to the same path apart: show.mp4 is written as
  // show.mp4.partial-4321 by process 4321.
  partial_ = inPlace_ ? path : path + ".partial-" + std::to_string(static_cast<long>(getpid()));
  mp4_ = std::strcmp(container, "mp4") == 0;
  // The muxer's own name is the partial file: MP4's index move reads it back.
  int code = avformat_alloc_output_context2(&format_, nullptr, container, partial_.c_str());
  if (code < 0 || !format_) return fail("no muxer for " + path, code);
  return true;
}

// Sets up encoder, stream, picture buffer and converter together. The encoder's settings must be
// complete before avcodec_open2, and the stream's parameters are copied after it, because opening
// fills in the codec's header data.
bool MediaWriter::addEncodedVideo(const VideoSettings& s) {
  const char* name = s.codec == VideoCodec::H264 ? "libx264" : "ffv1";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return fail(std::string("no ") + name + " encoder");
  video_ = avcodec_alloc_context3(codec);
  video_->width = s.width;
  video_->height = s.height;
  // One tick per frame, which lets writePicture use the frame number itself as the timestamp.
  video_->time_base = AVRational{1, s.fps};
  video_->framerate = AVRational{s.fps, 1};
  video_->thread_count = 1;  // the same packets on every run and machine
  AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
  if (s.codec == VideoCodec::H264) {
    // At most four seconds between key frames, 240 frames at 60 fps, so a seek does not have to
    // decode far.
    video_->gop_size = s.fps * 4;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(video_->priv_data, "preset", s.preset, 0);
    av_opt_set_int(video_->priv_data, "crf", s.crf, 0);
  } else {
    // Lossless: the RGB planes as they are, tagged sRGB.
    pixels = AV_PIX_FMT_BGR0;
    // With a group of one picture, each FFV1 frame can be decoded without the ones before it.
    video_->gop_size = 1;
    video_->level = 3;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_IEC61966_2_1;
    video_->colorspace = AVCOL_SPC_RGB;
    video_->color_range = AVCOL_RANGE_JPEG;
  }
  video_->pix_fmt = pixels;
  // Containers with this flag keep the codec's header data in the file header instead of in the
  // packets. The encoder has to know before it is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(video_, codec, nullptr);
  if (code < 0) return fail(std::string("cannot open ") + name, code);
  videoStream_ = avformat_new_stream(format_, nullptr);
  // Only a wish: the muxer may choose another time base when the header is written, which is why
  // drain rescales the timestamps.
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  avcodec_parameters_from_context(videoStream_->codecpar, video_);

  picture_ = av_frame_alloc();
  picture_->format = pixels;
  picture_->width = s.width;
  picture_->height = s.height;
  picture_->color_primaries = video_->color_primaries;
  picture_->color_trc = video_->color_trc;
  picture_->colorspace = video_->colorspace;
  picture_->color_range = video_->color_range;
  if ((code = av_frame_get_buffer(picture_, 0)) < 0) return fail("no picture buffer", code);
  // One conversion from the engine's RGBA: BT.709 studio-range YUV with
  // 4:2:0 chroma for H.264, the planes reordered for FFV1. Bit-exact
  // arithmetic, so every machine converts alike.
  scaler_ = sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, s.width, s.height, pixels,
                           SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INP, nullptr, nullptr,
                           nullptr);
  if (!scaler_) return fail("no picture conversion");
  if (s.codec == VideoCodec::H264) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 and the 0 are the ranges, full for the RGB source and studio for the YUV result, so
    // white at 255 becomes luma 235.
    sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  return true;
}

// The counterpart of addEncodedVideo for packets that are already encoded. No encoder is made, so
// video_ stays null, finish has no video to flush, and the pictures come in through
// writeVideoPacket instead of writePicture.
bool MediaWriter::addCopiedVideo(const AVCodecParameters* parameters, int fps, int timeBaseNum, int timeBaseDen) {
  videoStream_ = avformat_new_stream(format_, nullptr);
  int code = avcodec_parameters_copy(videoStream_->codecpar, parameters);
  if (code < 0) return fail("cannot copy the video stream", code);
  // The tag belongs to the container the packets came from and may not be valid in this one; 0
  // lets the muxer choose its own.
  videoStream_->codecpar->codec_tag = 0;
  videoStream_->time_base = AVRational{timeBaseNum, timeBaseDen};
  videoStream_->avg_frame_rate = AVRational{fps, 1};
  // Kept apart from the stream's time base, which the muxer may change in start, while the
  // incoming packets still count in this unit.
  copiedNum_ = timeBaseNum;
  copiedDen_ = timeBaseDen;
  return true;
}

bool MediaWriter::addAudio(const AudioSettings& s) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return fail("no AAC encoder");
  audio_ = avcodec_alloc_context3(codec);
  audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = s.sampleRate;
  audio_->bit_rate = s.bitRate;
  audio_->time_base = AVRational{1, s.sampleRate};
  audio_->thread_count = 1;
  av_channel_layout_default(&audio_->ch_layout, s.channels);
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(audio_, codec, nullptr);
  if (code < 0) return fail("cannot open the AAC encoder", code);
  audioStream_ = avformat_new_stream(format_, nullptr);
  audioStream_->time_base = audio_->time_base;
  avcodec_parameters_from_context(audioStream_->codecpar, audio_);
  channels_ = s.channels;

  sound_ = av_frame_alloc();
  sound_->format = AV_SAMPLE_FMT_FLTP;
  sound_->sample_rate = s.sampleRate;
  // The block size is known only once the encoder is open. The buffer is allocated for a full
  // block, the largest that encodeAudioBlock gets.
  sound_->nb_samples = audio_->frame_size;
  av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
  if ((code = av_frame_get_buffer(sound_, 0)) < 0) return fail("no sound buffer", code);
  // From interleaved 16-bit samples to planar floats at an unchanged rate, so as many samples come
  // out as go in; encodeAudioBlock relies on that.
  code = swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, AV_SAMPLE_FMT_FLTP, s.sampleRate, &audio_->ch_layout,
                             AV_SAMPLE_FMT_S16, s.sampleRate, 0, nullptr);
  if (code < 0 || (code = swr_init(resampler_)) < 0) return fail("no sample conversion", code);
  return true;
}

// The streams have to be added before this, since the header describes them. Packets may be
// written only after it has succeeded.
bool MediaWriter::start() {
  int code = 0;
  if (!(format_->oformat->flags & AVFMT_NOFILE) &&
      (code = avio_open(&format_->pb, partial_.c_str(), AVIO_FLAG_WRITE)) < 0) {
    return fail("cannot write " + path_, code);
  }
  AVDictionary* options = nullptr;
  // Puts the index in front of the media data when the file is finished, so a player can start
  // before it has the whole file.
  if (mp4_) av_dict_set(&options, "movflags", "+faststart", 0);
  // No encoder name or date in the file: the same input gives the same bytes.
  format_->flags |= AVFMT_FLAG_BITEXACT;
  code = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (code < 0) return fail("cannot write the header of " + path_, code);
  started_ = true;
  return true;
}

// Called after each frame sent, and after the flush. An encoder that looks ahead may have no
// packet ready or several, so this loops until it asks for more input (EAGAIN) or has ended (EOF);
// any other code is a failure.
bool MediaWriter::drain(AVCodecContext* codec, AVStream* stream) {
  AVPacket* packet = av_packet_alloc();
  int code = 0;
  while ((code = avcodec_receive_packet(codec, packet)) >= 0) {
    // From the encoder's unit to the stream's: frame 90 at 1/60 becomes 23040 at 1/15360.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the loop can use it
    // again without releasing it.
    code = av_interleaved_write_frame(format_, packet);
    if (code < 0) break;
  }
  av_packet_free(&packet);
  if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
  return fail("cannot write " + path_, code);
}

bool MediaWriter::sendVideo(AVFrame* frame) {
  int code = avcodec_send_frame(video_, frame);
  if (code < 0) return fail("video encoding failed", code);
  return drain(video_, videoStream_);
}

bool MediaWriter::sendAudio(AVFrame* frame) {
  int code = avcodec_send_frame(audio_, frame);
  if (code < 0) return fail("audio encoding failed", code);
  return drain(audio_, audioStream_);
}

bool MediaWriter::writePicture(const uint8_t* rgba, int64_t frame) {
  // The encoder may still hold the buffer of an earlier picture. This gives the frame a buffer of
  // its own where needed, so the conversion below does not paint over a picture that is waiting to
  // be encoded.
  int code = av_frame_make_writable(picture_);
  if (code < 0) return fail("no picture buffer", code);
  const uint8_t* source[1] = {rgba};
  const int stride[1] = {video_->width * 4};
  uint8_t* planes[4] = {picture_->data[0], picture_->data[1], picture_->data[2], picture_->data[3]};
  int lines[4] = {picture_->linesize[0], picture_->linesize[1], picture_->linesize[2], picture_->linesize[3]};
  sws_scale(scaler_, source, stride, 0, video_->height, planes, lines);
  picture_->pts = frame;
  if (!sendVideo(picture_)) return false;
  ++pictures_;
  return true;
}

// Only the unit of the timestamps changes here, they are not shifted. Packets of a later chunk
// must therefore arrive with times that carry on from the chunk before.
bool MediaWriter::writeVideoPacket(AVPacket* packet) {
  av_packet_rescale_ts(packet, AVRational{copiedNum_, copiedDen_}, videoStream_->time_base);
  packet->stream_index = videoStream_->index;
  // The byte position was that of the source file and means nothing in the new one; -1 marks it as
  // unknown.
  packet->pos = -1;
  int code = av_interleaved_write_frame(format_, packet);
  if (code < 0) return fail("cannot write " + path_, code);
  ++pictures_;
  return true;
}

bool MediaWriter::encodeAudioBlock(const int16_t* interleaved, int frames) {
  int code = av_frame_make_writable(sound_);
  if (code < 0) return fail("no sound buffer", code);
  const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(interleaved)};
  sound_->nb_samples = frames;
  code = swr_convert(resampler_, sound_->data, frames, source, frames);
  // A count that differs without being negative is no FFmpeg error, so it is reported without an
  // error text.
  if (code != frames) return fail("sample conversion failed", code < 0 ? code : 0);
  // The time base is one sample, so the timestamp is the number of samples sent before: with
  // blocks of 1024 the second one starts at 1024.
  sound_->pts = audioPts_;
  audioPts_ += frames;
  return sendAudio(sound_);
}

// Takes any number of frames, though the encoder wants full blocks: the rest waits in pending_ for
// the next call or for finish. With blocks of 1024, 2500 frames give two blocks and leave 452
// waiting.
bool MediaWriter::writeSound(const int16_t* interleaved, int64_t frames) {
  pending_.insert(pending_.end(), interleaved, interleaved + frames * channels_);
  soundFrames_ += frames;
  const int block = audio_->frame_size;
  size_t used = 0;
  while (pending_.size() - used >= static_cast<size_t>(block * channels_)) {
    if (!encodeAudioBlock(pending_.data() + used, block)) return false;
    used += static_cast<size_t>(block * channels_);
  }
  // Done once after the loop, so the remaining samples are moved down a single time and not for
  // each block.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(used));
  return true;
}

// Order matters: the waiting sound and both encoders are emptied first, then the trailer is
// written, the file closed and, last of all, renamed. A failure on the way leaves an older file at
// the path untouched.
bool MediaWriter::finish() {
  if (!started_ || finished_) return fail("the file was not started");
  if (audio_) {
    // The last, shorter block, then the encoder's tail.
    if (!pending_.empty() && !encodeAudioBlock(pending_.data(), static_cast<int>(pending_.size()) / channels_)) {
      return false;
    }
    pending_.clear();
    // A null frame tells the encoder that no more input follows, and drain then writes the packets
    // it still held.
    if (!sendAudio(nullptr)) return false;
  }
  if (video_ && !sendVideo(nullptr)) return false;
  // Set before the trailer is written, so the destructor does not write a second one if a step
  // below fails.
  finished_ = true;
  int code = av_write_trailer(format_);
  if (code < 0) return fail("cannot finish " + path_, code);
  // Closing writes out what is still buffered, so a full disk can show up here, before the rename
  // replaces the older file.
  if (!(format_->oformat->flags & AVFMT_NOFILE) && (code = avio_closep(&format_->pb)) < 0) {
    return fail("cannot close " + path_, code);
  }
  if (!inPlace_ && std::rename(partial_.c_str(), path_.c_str()) != 0) {
    return fail("cannot write " + path_, AVERROR(errno));
  }
  renamed_ = true;
  return true;
}
