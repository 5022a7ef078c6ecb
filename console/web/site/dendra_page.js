'use strict';
// dendra's page: the folder of ?dir=NAME (or the first one) from the browser's storage into
// the program's memory before it starts, each synced folder back into the storage before
// the program goes on, one tab at a time per folder, and a teacher's start from
// ?weights=URL offered as WEIGHTS1.
(function () {
  const { FolderStore, folderNameProblem, filesInMemory, putInMemory, defaultFolder } = window.dendraStorage;
  const programFolder = '/dendra';
  const teacherWeightFile = 'WEIGHTS1';

  function notice(text, kind = 'notice') {
    const area = document.getElementById('message');
    const line = document.createElement('p');
    line.className = kind;
    line.textContent = text;
    area.appendChild(line);
    if (window.screenHost) window.screenHost.fit();
    return line;
  }

  // The folder's lock, held while the page lives; false when another tab holds it.
  function lockFolder(name) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request(`dendra-folder:${name}`, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        // Held until the page goes.
        return lock === null ? undefined : new Promise(() => {});
      });
    });
  }

  let archiveModule = null;
  async function folderArchive() {
    if (archiveModule === null) archiveModule = window.createFolderArchive();
    return archiveModule;
  }

  // The weight file at `address` (this site only), checked as key 7 reads it and kept as
  // WEIGHTS1 in `files`: the files as they are then, or null when it was not taken.
  async function takeTeacherWeights(address, folder, files, store) {
    let url;
    try {
      url = new URL(address, window.location.href);
    } catch (error) {
      notice(`The start link's weights address "${address}" is no address; dendra starts without it.`, 'problem');
      return null;
    }
    if (url.origin !== window.location.origin) {
      notice(`The start link names weights on another site (${url.origin}); the page takes a teacher's weights only ` +
             'from its own site. dendra starts without them.', 'problem');
      return null;
    }
    let bytes;
    try {
      const response = await fetch(url, { credentials: 'same-origin' });
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      notice(`The teacher's weights ${url.pathname} could not be fetched (${error.message}); dendra starts without them.`,
             'problem');
      return null;
    }
    const replacing = files[teacherWeightFile] !== undefined;
    const agreed = await ask(`This link brings a start from your teacher: the weights in ${url.pathname}. ` +
                             `Keep them as ${teacherWeightFile} in the folder "${folder}"` +
                             `${replacing ? ` (in place of the ${teacherWeightFile} there)` : ''}? ` +
                             `Then load them with 7 and 1.`,
                             `Keep as ${teacherWeightFile}`, 'Not now');
    if (!agreed) return null;
    const tool = await folderArchive();
    tool.FS.mkdirTree('/teacher');
    tool.FS.writeFile('/teacher/weights', bytes);
    const work = `/work-${Date.now()}`;
    putInMemory(tool.FS, work, files);
    const problem = await tool.ccall('archiveTakeWeightFile', 'string', ['string', 'string', 'string'],
                                     ['/teacher/weights', work, teacherWeightFile], { async: true });
    if (problem !== '') {
      notice(`The teacher's weights were not taken: ${problem}.`, 'problem');
      return null;
    }
    const taken = filesInMemory(tool.FS, work);
    if (store) await store.write(folder, taken);
    notice(`The teacher's weights are ${teacherWeightFile}: press 7, then 1, to load them.`);
    return taken;
  }

  // A question under the screen with two buttons; resolves true for the first.
  function ask(question, yes, no) {
    return new Promise((resolve) => {
      const line = notice(question, 'question');
      for (const [label, answer] of [[yes, true], [no, false]]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.addEventListener('click', () => {
          line.remove();
          resolve(answer);
          document.getElementById('screen').focus();
        });
        line.append(' ', button);
      }
    });
  }

  async function startDendra() {
    const settings = new URLSearchParams(window.location.search);
    const folder = settings.has('dir') ? settings.get('dir') : defaultFolder;
    const problem = folderNameProblem(folder);
    if (problem) {
      notice(`The page's folder "${folder}" cannot be opened: ${problem}.`, 'problem');
      return;
    }
    document.title = `dendra \u2014 ${folder}`;
    const folderLine = document.getElementById('folder-name');
    if (folderLine) folderLine.textContent = folder;

    const { store, reason } = await FolderStore.open();
    let files = {};
    if (store === null) {
      notice(`Nothing will be kept: ${reason}. dendra runs, but its files go when the page closes.`, 'problem');
    } else {
      if (!(await lockFolder(folder))) {
        notice(`The folder "${folder}" is open in dendra in another tab or window; one dendra at a time works in a ` +
               'folder. Close that one, or open another folder.', 'problem');
        return;
      }
      const kept = await store.read(folder);
      if (kept === null) await store.create(folder);
      else files = kept;
    }
    if (settings.has('weights')) {
      const taken = await takeTeacherWeights(settings.get('weights'), folder, files, store);
      if (taken !== null) files = taken;
    }

    window.storageTimings = [];
    let failedOnce = false;
    const pageStorage = {
      // The program has synced its folder: the folder as it stands goes to the storage,
      // and the program goes on once the browser has it on disk.
      synced: async () => {
        if (store === null) return;
        const started = performance.now();
        try {
          await store.write(folder, filesInMemory(window.Module.FS, programFolder));
          window.storageTimings.push(performance.now() - started);
          window.storageWrites = (window.storageWrites || 0) + 1;
        } catch (error) {
          if (!failedOnce) {
            failedOnce = true;
            notice(`The browser did not keep the last save (${error && error.message ? error.message : error}): ` +
                   'its storage may be full. dendra goes on, but what it saves now may be lost.', 'problem');
          }
        }
      },
    };
    window.startProgram('dendra', [], {
      beforeMain: (FS) => putInMemory(FS, programFolder, files),
      pageStorage,
    });
  }

  window.startDendra = startDendra;
})();
