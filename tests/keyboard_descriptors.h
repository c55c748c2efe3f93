#pragma once

#include <cstdint>

// The keyboard as both VM peers present it (through uhid and as a USB
// gadget), and the media-key interface keyboards have beside it.

inline constexpr std::uint16_t KeyboardVendorId = 0x0C45;
inline constexpr std::uint16_t KeyboardProductId = 0x7908;

// A boot keyboard collection (the keyboard's own keys) followed by a vendor
// collection holding the 64-byte feature report the remap tables travel in.
// No report ids: the keyboard has none, so the report number on the wire is 0.
// clang-format off
inline constexpr std::uint8_t KeyboardReportDescriptor[] = {
    0x05, 0x01,                    // usage page: generic desktop
    0x09, 0x06,                    // usage: keyboard
    0xA1, 0x01,                    // collection: application
    0x05, 0x07,                    //   usage page: keyboard codes
    0x19, 0xE0, 0x29, 0xE7,        //   usages: left control .. right GUI
    0x15, 0x00, 0x25, 0x01,        //   values 0 .. 1
    0x75, 0x01, 0x95, 0x08,        //   8 fields of 1 bit
    0x81, 0x02,                    //   input: the modifier bits
    0x75, 0x08, 0x95, 0x01,        //   1 field of 8 bits
    0x81, 0x01,                    //   input: reserved byte
    0x19, 0x00, 0x2A, 0xFF, 0x00,  //   usages: 0 .. 255
    0x15, 0x00, 0x26, 0xFF, 0x00,  //   values 0 .. 255
    0x75, 0x08, 0x95, 0x06,        //   6 fields of 8 bits
    0x81, 0x00,                    //   input: the key codes
    0xC0,                          // end collection
    0x06, 0x00, 0xFF,              // usage page: vendor defined 0xFF00
    0x09, 0x01,                    // usage: 1
    0xA1, 0x01,                    // collection: application
    0x09, 0x02,                    //   usage: 2
    0x15, 0x00, 0x26, 0xFF, 0x00,  //   values 0 .. 255
    0x75, 0x08, 0x95, 0x40,        //   64 fields of 8 bits
    0xB1, 0x02,                    //   feature: the remap report
    0xC0,                          // end collection
};
// clang-format on

// The input report of the keyboard collection: modifiers, a reserved byte, six key codes.
inline constexpr std::uint8_t KeyboardInputReportBytes = 8;

// A media-key interface under the keyboard's ids: a consumer control with a
// report id and no feature report, the interface a write must never take.
// clang-format off
inline constexpr std::uint8_t MediaReportDescriptor[] = {
    0x05, 0x0C,                    // usage page: consumer
    0x09, 0x01,                    // usage: consumer control
    0xA1, 0x01,                    // collection: application
    0x85, 0x02,                    //   report id 2
    0x19, 0x00, 0x2A, 0x3C, 0x02,  //   usages: 0 .. 0x23C
    0x15, 0x00, 0x26, 0x3C, 0x02,  //   values 0 .. 0x23C
    0x95, 0x01, 0x75, 0x10,        //   1 field of 16 bits
    0x81, 0x00,                    //   input: the usage pressed
    0xC0,                          // end collection
};
// clang-format on
