// Sends the host two messages when the browser starts, then posts the replies (or the reason
// there are none) to the test's HTTP endpoint; the test writes that endpoint's port into
// config.json next to this file.
const HOST = 'com.ombrix.chrome_host';
const LARGE_TEXT_LENGTH = 512 * 1024;

// Cycles through 36 characters, so a lost or repeated chunk of a power-of-two size shows up.
function patternedText(length) {
  const alphabet = 'abcdefghijklmnopqrstuvwxyz0123456789';
  let text = '';
  for (let i = 0; i < length; i++) text += alphabet[i % alphabet.length];
  return text;
}

async function report(result) {
  const config = await (await fetch(chrome.runtime.getURL('config.json'))).json();
  await fetch(`http://127.0.0.1:${config.port}/result`, {
    method: 'POST',
    body: JSON.stringify(result),
  });
}

function exchange() {
  const received = [];
  let reported = false;
  const finish = (result) => {
    if (reported) return;
    reported = true;
    report(result);
  };
  const port = chrome.runtime.connectNative(HOST);
  port.onMessage.addListener((message) => {
    received.push(message);
    if (received.length === 2) {
      port.disconnect();
      finish({received});
    }
  });
  port.onDisconnect.addListener(() => {
    finish({error: chrome.runtime.lastError?.message ?? 'the host disconnected', received});
  });
  port.postMessage({kind: 'small', text: 'hello from the extension'});
  port.postMessage({kind: 'large', text: patternedText(LARGE_TEXT_LENGTH)});
}

exchange();
