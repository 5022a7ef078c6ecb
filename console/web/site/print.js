'use strict';
// kemtab's printed report in the page: each report is laid out on sheets in a fixed-width
// font, a line of the page a line of the report, a sheet where the printer would feed one,
// and goes to the browser's print dialog; it can be saved as the text file --print-to
// would have written.
(function () {
  let saved = null;

  function reportBar() {
    let bar = document.getElementById('report-bar');
    if (bar) return bar;
    bar = document.createElement('div');
    bar.id = 'report-bar';
    bar.setAttribute('role', 'status');
    const text = document.createElement('span');
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Print again';
    again.addEventListener('click', () => window.print());
    const save = document.createElement('button');
    save.type = 'button';
    save.id = 'save-report';
    save.textContent = 'Save as a text file';
    save.addEventListener('click', () => saveReport());
    bar.append(text, ' ', again, ' ', save);
    const below = document.getElementById('below-screen');
    below.insertBefore(bar, below.firstChild);
    return bar;
  }

  function saveReport() {
    if (saved === null) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([saved.text], { type: 'text/plain;charset=utf-8' }));
    link.download = saved.fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // The element the report is on, from its "Symbol: " line.
  function symbolOf(text) {
    const found = /^Symbol: ([A-Za-z]+)/m.exec(text);
    return found ? found[1] : 'element';
  }

  window.printReport = (text, layout) => {
    let documentArea = document.getElementById('print-document');
    if (!documentArea) {
      documentArea = document.createElement('div');
      documentArea.id = 'print-document';
      document.body.appendChild(documentArea);
    }
    documentArea.replaceChildren();
    for (const sheet of layout.split('\f')) {
      const pre = document.createElement('pre');
      pre.className = 'sheet';
      pre.textContent = sheet;
      documentArea.appendChild(pre);
    }
    const symbol = symbolOf(text);
    saved = { text, fileName: `kemtab-report-${symbol}.txt` };
    const bar = reportBar();
    bar.hidden = false;
    bar.firstChild.textContent = `The report on ${symbol} went to the print dialog.`;
    window.reportsPrinted = (window.reportsPrinted || 0) + 1;
    // After the program has gone on: the dialog holds the page while it is open.
    setTimeout(() => {
      window.print();
      document.getElementById('screen').focus();
    }, 0);
  };
})();
