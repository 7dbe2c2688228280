// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ravlin::test {

// Made for these tests only.
inline constexpr char Certificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBaDCCAQ2gAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAlsb2NhbGhv
c3QwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CWxvY2FsaG9zdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABK63CpOy8zcv/HNd
frX62hiUY+fcCoYzuvuQpkm8yCPPHKFzBWCMtrITBmgpGA/Mcwyeu/BEij2uUHNp
qjNqkaijTjBMMBoGA1UdEQQTMBGCCWxvY2FsaG9zdIcEfwAAATAPBgNVHRMBAf8E
BTADAQH/MB0GA1UdDgQWBBTdRPVaRZO5K2s2cLPizKw/XqaCRjAKBggqhkjOPQQD
AgNJADBGAiEA3qHG7fcjgeJzqgDlcsA6VFySOLy1slCKdiifD1xmFSQCIQDf6QC8
PUx09Ex4PVsN3aMJorouUMm7hiqokHcBGWPsIg==
-----END CERTIFICATE-----
)";
inline constexpr char Key[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg7DV2CbRr2HPHsIka
lHGqsY/j4Ab3KixLItF9tA74G6mhRANCAASutwqTsvM3L/xzXX61+toYlGPn3AqG
M7r7kKZJvMgjzxyhcwVgjLayEwZoKRgPzHMMnrvwRIo9rlBzaaozapGo
-----END PRIVATE KEY-----
)";

} // namespace ravlin::test
