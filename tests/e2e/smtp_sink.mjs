// A minimal SMTP server on loopback for the browser tests whose pages send
// mail: prints its port, then writes each message it receives to
// <folder>/<n>.eml. Usage: node smtp_sink.mjs <folder>
import { createServer } from 'node:net';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const folder = process.argv[2];
mkdirSync(folder, { recursive: true });
let count = 0;

const server = createServer((socket) => {
  let buffer = '', data = null;
  const say = (line) => socket.write(line + '\r\n');
  say('220 sink');
  socket.on('data', (chunk) => {
    buffer += chunk.toString('latin1');
    for (;;) {
      if (data !== null) {
        const end = buffer.indexOf('\r\n.\r\n');
        if (end < 0) return;
        data += buffer.slice(0, end);
        buffer = buffer.slice(end + 5);
        writeFileSync(join(folder, String(++count) + '.eml'), Buffer.from(data, 'latin1'));
        data = null;
        say('250 OK');
        continue;
      }
      const eol = buffer.indexOf('\r\n');
      if (eol < 0) return;
      const line = buffer.slice(0, eol);
      buffer = buffer.slice(eol + 2);
      const verb = line.slice(0, 4).toUpperCase();
      if (verb === 'EHLO' || verb === 'HELO') say('250 sink');
      else if (verb === 'DATA') { data = ''; say('354 go on'); }
      else if (verb === 'QUIT') { say('221 bye'); socket.end(); return; }
      else say('250 OK');
    }
  });
  socket.on('error', () => {});
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
