// FFmpeg's error codes as text, for the messages of the video writer and
// reader.
#pragma once
#include <string>

extern "C" {
#include <libavutil/error.h>
}

inline std::string describeAvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
