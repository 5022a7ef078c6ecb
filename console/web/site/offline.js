'use strict';
// The site kept in the browser by its service worker: after one visit both programs start
// with no network. A new version of the site, once published, takes over at the next visit;
// the folders in the browser's storage are no part of it and stay.
(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const hadWorker = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker) return;
    const area = document.getElementById('message') || document.getElementById('folder-message');
    if (!area) return;
    const line = document.createElement('p');
    line.textContent = 'A new version of the site is in place: it starts at the next reload. Your folders are kept.';
    area.appendChild(line);
  });
  window.addEventListener('load', async () => {
    try {
      const registration = await navigator.serviceWorker.register('service-worker.js');
      // Every visit asks whether the site has changed; a new worker then installs itself.
      if (navigator.onLine) await registration.update();
    } catch (error) {
      console.warn(`no offline copy: ${error}`);
    }
  });
})();
