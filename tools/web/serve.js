#!/usr/bin/env node
// Serves the web build's page on 127.0.0.1 only, as a static web server would: the types browsers
// want for wasm, and a file's gzip copy (made by the build) to a browser that accepts it.
//
//   node tools/web/serve.js BUILD_DIR [PORT]      (PORT 0 or none: 8080)
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

// A server for dir on 127.0.0.1:port (0: any free port). Only the folder's own files are served, by
// base name. onSent(name, bytes) hears of every file sent, compressed or not.
function serve(dir, port = 0, onSent = () => {}) {
  const server = http.createServer((req, res) => {
    const name = path.basename(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = path.join(dir, name);
    if (!name || name.startsWith('.') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding' };
    let sent = file;
    const gz = file + '.gz';
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(gz) &&
        fs.statSync(gz).mtimeMs >= fs.statSync(file).mtimeMs) {
      sent = gz;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = fs.statSync(sent).size;
    res.writeHead(200, headers);
    fs.createReadStream(sent).pipe(res).on('finish', () => onSent(name, headers['Content-Length']));
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const dir = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  serve(dir, port).then((server) => {
    console.log('web.sh: serving http://127.0.0.1:' + server.address().port + '/marbleway.html (Ctrl-C stops)');
  });
}
