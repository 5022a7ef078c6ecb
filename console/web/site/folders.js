'use strict';
// The folder list: make, rename, delete, open, export and import dendra's folders. An
// export or import runs through the program's own archive code (dendra_archive), on the
// folder's files in that module's memory; the storage takes the result in one write.
(function () {
  const { FolderStore, folderNameProblem, filesInMemory, putInMemory } = window.dendraStorage;
  let store = null;
  let archiveModule = null;

  function say(text, kind = 'notice') {
    const area = document.getElementById('folder-message');
    area.replaceChildren();
    const line = document.createElement('p');
    line.className = kind;
    line.textContent = text;
    area.appendChild(line);
  }

  async function folderArchive() {
    if (archiveModule === null) archiveModule = window.createFolderArchive();
    return archiveModule;
  }

  // Runs `work` while holding the folder's lock, so that no dendra works in it meanwhile.
  async function withFolder(name, work) {
    if (!navigator.locks) return work();
    return navigator.locks.request(`dendra-folder:${name}`, { ifAvailable: true }, async (lock) => {
      if (lock === null) throw new Error(`the folder "${name}" is open in dendra in another tab; close it first`);
      return work();
    });
  }

  function download(bytes, fileName) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/x-tar' }));
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async function exportFolder(name) {
    const files = await store.read(name);
    const tool = await folderArchive();
    const work = `/export-${Date.now()}`;
    putInMemory(tool.FS, work, files || {});
    const archive = `${work}.tar`;
    const problem = await tool.ccall('archiveExport', 'string', ['string', 'string'], [work, archive], { async: true });
    if (problem !== '') throw new Error(problem);
    download(tool.FS.readFile(archive), `${name}.tar`);
    say(`The folder "${name}" is in the download ${name}.tar.`);
  }

  // The archive's files into `name` (a new folder unless `existing`), all or none.
  async function importInto(name, bytes, existing) {
    await withFolder(name, async () => {
      const files = existing ? await store.read(name) : {};
      if (!existing && (await store.read(name)) !== null) throw new Error(`there is a folder "${name}" already`);
      const tool = await folderArchive();
      const work = `/import-${Date.now()}`;
      putInMemory(tool.FS, work, files || {});
      tool.FS.writeFile(`${work}.tar`, bytes);
      const problem = await tool.ccall('archiveImport', 'string', ['string', 'string'], [`${work}.tar`, work],
                                       { async: true });
      if (problem !== '') throw new Error(`The archive was not imported: ${problem}`);
      await store.write(name, filesInMemory(tool.FS, work));
    });
    say(`The archive is in the folder "${name}".`);
  }

  function pickFile() {
    return new Promise((resolve) => {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.tar,application/x-tar';
      input.addEventListener('change', () => resolve(input.files[0] || null));
      input.click();
    });
  }

  function button(label, action) {
    const element = document.createElement('button');
    element.type = 'button';
    element.textContent = label;
    element.addEventListener('click', async () => {
      try {
        await action(element);
      } catch (error) {
        say(error.message, 'problem');
      }
    });
    return element;
  }

  async function show() {
    const body = document.querySelector('#folders tbody');
    body.replaceChildren();
    const folders = await store.list();
    if (folders.length === 0) {
      const row = body.insertRow();
      const cell = row.insertCell();
      cell.colSpan = 4;
      cell.textContent = 'No folders yet: dendra makes the folder "lesson" when it first starts, or make one below.';
    }
    for (const folder of folders) {
      const row = body.insertRow();
      row.dataset.folder = folder.name;
      const open = document.createElement('a');
      open.href = `dendra.html?dir=${encodeURIComponent(folder.name)}`;
      open.textContent = folder.name;
      row.insertCell().appendChild(open);
      row.insertCell().textContent = String(folder.files);
      row.insertCell().textContent = folder.files === 0 ? '-' : new Date(folder.saved).toLocaleString();
      const actions = row.insertCell();
      actions.append(
        button('Export', () => exportFolder(folder.name)),
        button('Import into', async () => {
          const file = await pickFile();
          if (file === null) return;
          await importInto(folder.name, new Uint8Array(await file.arrayBuffer()), true);
          await show();
        }),
        button('Rename', async () => {
          const to = window.prompt(`A new name for "${folder.name}":`, folder.name);
          if (to === null || to === folder.name) return;
          await withFolder(folder.name, () => store.rename(folder.name, to));
          say(`"${folder.name}" is now "${to}".`);
          await show();
        }),
        button('Delete', async (element) => {
          // A second press deletes: nothing goes on one slip of a finger.
          if (element.dataset.armed !== 'yes') {
            element.dataset.armed = 'yes';
            element.textContent = `Really delete "${folder.name}"?`;
            return;
          }
          await withFolder(folder.name, () => store.remove(folder.name));
          say(`The folder "${folder.name}" is deleted.`);
          await show();
        }));
    }
  }

  async function start() {
    const opened = await FolderStore.open();
    store = opened.store;
    if (store === null) {
      say(`Nothing can be kept in this browser: ${opened.reason}. dendra still runs, but keeps no folders.`, 'problem');
      for (const form of document.querySelectorAll('form')) form.hidden = true;
      return;
    }
    document.getElementById('make-folder').addEventListener('submit', async (event) => {
      event.preventDefault();
      const input = document.getElementById('new-folder-name');
      try {
        await store.create(input.value);
        say(`The folder "${input.value}" is made.`);
        input.value = '';
        await show();
      } catch (error) {
        say(error.message, 'problem');
      }
    });
    document.getElementById('import-folder').addEventListener('submit', async (event) => {
      event.preventDefault();
      const file = document.getElementById('import-file').files[0];
      if (!file) return;
      let name = document.getElementById('import-folder-name').value.trim();
      if (name === '') name = file.name.replace(/\.tar$/i, '');
      try {
        const problem = folderNameProblem(name);
        if (problem) throw new Error(`${problem}: give the folder a name below`);
        if (file.size > 32 << 20) throw new Error(`${file.name} is larger than any folder of dendra's files can be`);
        await importInto(name, new Uint8Array(await file.arrayBuffer()), false);
        await show();
      } catch (error) {
        say(error.message, 'problem');
      }
    });
    await show();
  }

  window.addEventListener('DOMContentLoaded', start);
})();
