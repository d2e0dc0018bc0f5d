/*
 * Process-wide settings singleton with a baud rate of 9600 and a resolution of 1024×768 until the
 * setters change them. It uses no locking.
 */
#include "contract/LocalInfo.h"

LocalInfo::LocalInfo() : m_baud(9600), m_resolution{1024, 768} {}

LocalInfo* LocalInfo::Instance()
{
    static LocalInfo* info = new LocalInfo;  // never destroyed: plug-ins may ask at exit
    return info;
}

unsigned int LocalInfo::getBaudRateBps() const { return m_baud; }

void LocalInfo::setBaudRateBps(unsigned int bps) { m_baud = bps; }

unsigned short LocalInfo::getHorizontalResolution() const { return m_resolution[0]; }

unsigned short LocalInfo::getVerticalResolution() const { return m_resolution[1]; }

void LocalInfo::setResolution(unsigned short horizontal, unsigned short vertical)
{
    // Index 0 is horizontal and 1 is vertical, as the getters read them.
    m_resolution[0] = horizontal;
    m_resolution[1] = vertical;
}
