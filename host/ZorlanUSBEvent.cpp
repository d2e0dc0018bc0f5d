/*
 * Copies a report into an event, at most MAX_REPORT bytes, and frees the copy when the event is
 * destroyed.
 */
#include "contract/ZorlanUSBEvent.h"

#include <string.h>

#include <new>

ZorlanUSBEvent::ZorlanUSBEvent(Event::EventType type, DeviceType deviceType, unsigned char* data,
                               unsigned long length, long deviceId, long endpoint,
                               unsigned char route)
    : Event(type),
      m_deviceType(deviceType),
      m_data(nullptr),
      m_length(0),
      m_deviceId(deviceId),
      m_endpoint(endpoint),
      m_route(route)
{
    if (!data || length == 0)
        return;
    const size_t most = MAX_REPORT;
    // Longer reports are cut to MAX_REPORT bytes; null or empty data leaves m_data null and
    // m_length 0.
    const size_t kept = length < most ? length : most;
    // No exception may leave the host towards a plug-in: without memory the report is empty.
    m_data = new (std::nothrow) unsigned char[kept];
    if (!m_data)
        return;
    memcpy(m_data, data, kept);
    m_length = kept;
}

ZorlanUSBEvent::~ZorlanUSBEvent() { delete[] m_data; }
