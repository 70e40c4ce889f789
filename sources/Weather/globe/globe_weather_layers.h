// The weather layers as the globe sees them: select a layer for the surface's height, take its
// frames one after another, and hear when the cache has something new. The program's answer is
// the weather-image cache; tests give their own.
#pragma once

#include "bitmap_buffer.h"

#include <win/types.h>

namespace qor::globe {

class IGlobeLayerListener {
 public:
  virtual void OnLayerImageReady() = 0;

 protected:
  ~IGlobeLayerListener() = default;
};

class IGlobeWeatherLayers {
 public:
  virtual ~IGlobeWeatherLayers() = default;
  // The layer of that kind (0-3) for a surface of that height; false when it can't be had.
  virtual bool Select(DWORD surfaceHeight, int kind) = 0;
  // The next frame and its time; false while there is none. The frame may be shared with
  // whoever keeps it for the next round: it is only read.
  virtual bool NextFrame(CBitmapBufferPtr& frame, SYSTEMTIME& time) = 0;
  // The globe is not shown for now: what is kept to hand out frames quickly may go.
  virtual void Rest() {}
  // A download is under way.
  virtual bool IsBusy() const = 0;
  virtual void GetProgress(DWORD& received, DWORD& total) const = 0;
  // The download time of a layer's cached frames; false when it was never downloaded.
  virtual bool GetLayerTime(DWORD surfaceHeight, int kind, SYSTEMTIME& time) = 0;
  // Fetches the current layer again now.
  virtual void ForceUpdate() = 0;
  // The selected layer's kind (0-3) and surface height (0 while none is selected).
  virtual int CurrentKind() const = 0;
  virtual DWORD CurrentHeight() const = 0;
  virtual void Advise(IGlobeLayerListener* listener) = 0;
  virtual void Unadvise(IGlobeLayerListener* listener) = 0;
};

// The program's layers over its weather-image cache (made on first use, on the thread that runs
// the user interface; its files under the settings' satellite-images folder).
IGlobeWeatherLayers& GetGlobeWeatherLayers();
// Points the program's layers at that folder (the options program moved the cache): later
// downloads go there. Nothing when the layers were never made.
void UseGlobeWeatherLayersFolder(LPCWSTR folder);

}  // namespace qor::globe
