#ifndef CONTRACT_ZORLANUSBEVENT_H
#define CONTRACT_ZORLANUSBEVENT_H

// A raw USB report a handler posts for the external PC (InputHandler::postEvent). The host
// owns the event from then on and sends the report to the PC's interrupt endpoint on the
// pass-through port.
//
//   postEvent(new ZorlanUSBEvent(Event::USB_REPORT, ZorlanUSBEvent::DEVICE_TOUCH,
//                                m_lastReport.get(), m_readLen, m_device_id, m_device_ep,
//                                ZorlanUSBEvent::ROUTE_TO_PC));
//
// The event copies the report: the handler's next report frees the array it was built from.

#include <stddef.h>
#include <stdint.h>

#include "contract/Event.h"
#include "contract/Visibility.h"

class TP_FRAMEWORK ZorlanUSBEvent : public Event {
public:
    enum DeviceType {
        DEVICE_MOUSE = 1,
        DEVICE_TOUCH = 2,  // what every touch handler posts
    };
    // The last constructor argument: where the host sends the report. Touch handlers pass 5,
    // the pass-through port's interrupt endpoint towards the PC.
    enum { ROUTE_TO_PC = 5 };
    enum { MAX_REPORT = 1024 };  // longer reports are cut to this many bytes

    // A null `data` or a length of 0 gives an empty report.
    ZorlanUSBEvent(Event::EventType type, DeviceType deviceType, unsigned char* data,
                   unsigned long length, long deviceId, long endpoint, unsigned char route);
    ~ZorlanUSBEvent() override;

    DeviceType deviceType() const { return m_deviceType; }
    const unsigned char* data() const { return m_data; }
    size_t length() const { return m_length; }
    long deviceId() const { return m_deviceId; }
    long endpoint() const { return m_endpoint; }
    unsigned char route() const { return m_route; }

private:
    ZorlanUSBEvent(const ZorlanUSBEvent&) = delete;
    ZorlanUSBEvent& operator=(const ZorlanUSBEvent&) = delete;

    DeviceType m_deviceType;
    unsigned char* m_data;
    size_t m_length;
    long m_deviceId;
    long m_endpoint;
    unsigned char m_route;
};

#endif
