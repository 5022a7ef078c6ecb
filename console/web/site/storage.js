'use strict';
// dendra's folders in the browser's storage (IndexedDB): each folder one record of its
// files, written whole in one transaction that the browser has put on disk before it
// reports it done. The program's own file sets and journal run on the files in the page's
// memory as they do on a disk; each time the program syncs its folder the page copies the
// folder here, so a page closed at any moment leaves the folder as it stood at one sync.
(function () {
  const databaseName = 'dendra-kemtab';
  const storeName = 'folders';
  const defaultFolder = 'lesson';
  // Never kept: the lock of the running program, which means nothing to the next one.
  const notKept = new Set(['.dendra-lock']);

  // A name a person gives a folder: letters, digits, blanks and - _ . (not first), at most
  // 40 of them, so it can stand in a link and an archive's file name.
  function folderNameProblem(name) {
    if (typeof name !== 'string' || name.length === 0) return 'a folder needs a name';
    if (name.length > 40) return 'a folder name has at most 40 characters';
    if (!/^[A-Za-z0-9_-][A-Za-z0-9 ._-]*$/.test(name)) {
      return 'a folder name has letters, digits, blanks, "-", "_" and "." (not first) only';
    }
    if (name !== name.trim()) return 'a folder name does not start or end with a blank';
    return null;
  }

  function requestDone(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function transactionDone(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('the browser refused the change'));
    });
  }

  class FolderStore {
    constructor(database) { this.database = database; }

    // The store, or null with the reason when the browser keeps nothing for the page (a
    // private window, storage turned off or refused).
    static async open() {
      try {
        if (typeof indexedDB === 'undefined') return { store: null, reason: 'this browser has no storage for pages' };
        const request = indexedDB.open(databaseName, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(storeName, { keyPath: 'name' });
        const database = await requestDone(request);
        // A first read shows whether the browser lets the page use it at all.
        const probe = database.transaction(storeName, 'readonly');
        await requestDone(probe.objectStore(storeName).count());
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
        return { store: new FolderStore(database), reason: null };
      } catch (error) {
        return { store: null, reason: `the browser refused its storage (${error && error.message ? error.message : error})` };
      }
    }

    transaction(mode) {
      // Strict: the browser reports the write done once it is on disk.
      return this.database.transaction(storeName, mode, { durability: 'strict' });
    }

    // [{name, saved, files}] by name.
    async list() {
      const records = await requestDone(this.transaction('readonly').objectStore(storeName).getAll());
      return records.map((r) => ({ name: r.name, saved: r.saved, files: Object.keys(r.files).filter((f) => !f.startsWith('.')).length }))
        .sort((a, b) => a.name.localeCompare(b.name));
    }

    // The folder's files as {NAME: Uint8Array}, or null when there is no such folder.
    async read(name) {
      const record = await requestDone(this.transaction('readonly').objectStore(storeName).get(name));
      return record ? record.files : null;
    }

    // The folder's files replaced whole; resolves once they are on disk.
    async write(name, files) {
      const transaction = this.transaction('readwrite');
      transaction.objectStore(storeName).put({ name, files, saved: Date.now() });
      await transactionDone(transaction);
    }

    async create(name) {
      const problem = folderNameProblem(name);
      if (problem) throw new Error(problem);
      const transaction = this.transaction('readwrite');
      const store = transaction.objectStore(storeName);
      const existing = await requestDone(store.getKey(name));
      if (existing !== undefined) {
        transaction.abort();
        throw new Error(`there is a folder "${name}" already`);
      }
      store.put({ name, files: {}, saved: Date.now() });
      await transactionDone(transaction);
    }

    async rename(from, to) {
      const problem = folderNameProblem(to);
      if (problem) throw new Error(problem);
      const transaction = this.transaction('readwrite');
      const store = transaction.objectStore(storeName);
      const [record, clash] = await Promise.all([requestDone(store.get(from)), requestDone(store.getKey(to))]);
      if (!record || clash !== undefined) {
        transaction.abort();
        throw new Error(record ? `there is a folder "${to}" already` : `there is no folder "${from}"`);
      }
      record.name = to;
      store.put(record);
      store.delete(from);
      await transactionDone(transaction);
    }

    async remove(name) {
      const transaction = this.transaction('readwrite');
      transaction.objectStore(storeName).delete(name);
      await transactionDone(transaction);
    }
  }

  // The files of a folder in a module's memory, as the store keeps them.
  function filesInMemory(FS, path) {
    const files = {};
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..' || notKept.has(name)) continue;
      const full = `${path}/${name}`;
      if (FS.isFile(FS.stat(full).mode)) files[name] = FS.readFile(full);
    }
    return files;
  }

  function putInMemory(FS, path, files) {
    FS.mkdirTree(path);
    for (const [name, bytes] of Object.entries(files)) {
      FS.writeFile(`${path}/${name}`, bytes);
      // As a shell's usual mask makes a file: the program replaces only files it may write.
      FS.chmod(`${path}/${name}`, 0o644);
    }
  }

  window.dendraStorage = { FolderStore, folderNameProblem, filesInMemory, putInMemory, defaultFolder };
})();
