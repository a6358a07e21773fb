// Prints, one JSON line each, what the third-party TSL UMD receivers decode from what the
// console sends. Arguments: --v31 PORT, --v5 PORT, --v5tcp PORT (0: any free port); each
// receiver says "listening NAME PORT" once it listens on 127.0.0.1.
'use strict';
const dgram = require('dgram');
const net = require('net');
const TSLUMD = require('tsl-umd');
const TSL5 = require('tsl-umd-v5');

const args = process.argv.slice(2);
const wanted = {};
for (let i = 0; i + 1 < args.length; i += 2)
    wanted[args[i].replace(/^--/, '')] = Number(args[i + 1]);

function print(obj) { process.stdout.write(JSON.stringify(obj) + '\n'); }

if ('v31' in wanted) {
    // Its constructor binds the port itself; its parser is what decodes.
    const umd = new TSLUMD(wanted.v31);
    umd.server.on('listening', () => print({listening: 'v31', port: umd.server.address().port}));
    umd.on('message', (m) => print({proto: 'v31', index: m.address, text: m.label,
                                    tally1: m.tally1, tally2: m.tally2, tally3: m.tally3,
                                    tally4: m.tally4, brightness: m.brightness}));
}

const v5 = new TSL5();
v5.on('message', (m) => print({proto: m.sender, screen: m.screen, index: m.index,
                               text: m.display.text, lh: m.display.lh_tally,
                               rh: m.display.rh_tally, textTally: m.display.text_tally,
                               brightness: m.display.brightness}));

if ('v5' in wanted) {
    const s = dgram.createSocket('udp4');
    s.on('message', (msg, rinfo) => v5.processTally(msg, 'v5'));
    s.bind(wanted.v5, '127.0.0.1', () => print({listening: 'v5', port: s.address().port}));
}

if ('v5tcp' in wanted) {
    // The decoder takes one packet at a time: the stream is cut into packets here, each
    // starting DLE STX, its doubled DLEs made single, its length from its byte count.
    const server = net.createServer((socket) => {
        let packet = null; // bytes of the packet being read, unstuffed
        let dle = false;
        socket.on('data', (data) => {
            for (const b of data) {
                if (dle) {
                    dle = false;
                    if (b === 0x02) { packet = []; continue; }
                    if (b !== 0xFE) { packet = null; continue; }
                } else if (b === 0xFE) {
                    dle = true;
                    continue;
                }
                if (packet === null) continue;
                packet.push(b);
                if (packet.length >= 2 && packet.length === 2 + (packet[0] | (packet[1] << 8))) {
                    v5.processTally(Buffer.from(packet), 'v5tcp');
                    packet = null;
                }
            }
        });
        socket.on('error', () => {});
    });
    server.listen(wanted.v5tcp, '127.0.0.1',
                  () => print({listening: 'v5tcp', port: server.address().port}));
}
