#pragma once

#include <QString>

class ServiceState;

// The media the service lists on a new system, so that the file pages can play a video
// and show a picture and the alarm configuration can try a sound from the first start:
// the build's demo video and tone are copied into <dataDir>/media/ (the pages may delete
// what they list; the shipped files stay), a picture of the first channel is drawn beside
// them, the video and the picture get file entries with thumbnails, and the tone becomes
// the alarm sound. Files missing in mediaDir are left out.
namespace DemoMedia {

void seed(ServiceState* state, const QString& mediaDir, const QString& dataDir);

} // namespace DemoMedia
