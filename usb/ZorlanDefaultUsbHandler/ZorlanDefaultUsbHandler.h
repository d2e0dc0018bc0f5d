#pragma once
// Any HID touch controller: the driver table's default, and the eGalax, Planar, TSHARC and
// CrystalTouch controllers it names this handler for. The handler learns its X, Y and touch
// fields from the first reports (HidReport::ReportParser) and then reads them out of every
// report; a digitizer whose descriptor has a Device Configuration collection is switched to
// single-input mode when the handler binds it.

#include <vector>

#include "contract/USBTouchHandler.h"

class ZorlanDefaultUsbHandler : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanDefaultUsbHandler(const char* name);
    ~ZorlanDefaultUsbHandler() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    bool deviceReady(int port) override;
    int local_handler(LECB* request, int* fds, int port) override;

private:
    bool fieldsKnown() const { return m_xField && m_yField && m_touchField; }
    void forgetFields();
    // Takes X, Y and the touch field out of a report's fields (see the .cpp).
    void learn(const std::vector<HidReport::Field*>& fields);
    void switchToSingleInput();

    uint8_t m_driverReady[4];  // per pass-through port: the PC fetched the report descriptor
    HidReport::ReportParser m_parser;
    HidReport::Field* m_xField = nullptr;  // owned by m_parser
    HidReport::Field* m_yField = nullptr;
    HidReport::Field* m_touchField = nullptr;
    std::vector<HidReport::Field*> m_refresh;  // the fields each report refreshes
};
