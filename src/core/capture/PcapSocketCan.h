#pragma once
// libpcap files of link type 227 (LINKTYPE_CAN_SOCKETCAN), one packet per frame, as tcpdump writes
// them from a SocketCAN interface and tshark/Wireshark decode them (can.id, can.len, data). Each
// packet is the 16-byte SocketCAN frame: the identifier with its flags (extended 0x80000000, remote
// 0x40000000) in network byte order, the length, three bytes of padding, eight data bytes.
// Classic pcap has no place for an interface name or a direction.
#include <memory>
#include <string_view>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

constexpr uint32_t kLinkTypeCanSocketCan = 227;

std::unique_ptr<CaptureWriter> MakePcapWriter();
void ReadPcap(std::string_view bytes, CaptureCollector& out);
